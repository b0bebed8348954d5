#pragma once

#include "model/pay_schedule_rows.h"
#include "model/store.h"
#include "rules/pay_schedule.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <vector>

namespace salary::app {

// What an apply did, or would do: one line per increase or new rate, and one per
// employee left as they are, with the reason; both in NAME order.
struct StepApplyReport {
    qint64 employees = 0;   // read
    qint64 changed = 0;     // employees given new rows
    qint64 historyRows = 0; // SALHIST rows inserted
    QStringList done;
    QStringList refused;
};

enum class StepApply { DueIncreases, ScheduleTakesEffect };

// Walks every employee a page at a time and plans, by calc's step rules, the step
// increases due by `day` or the rates of the schedule taking effect on `day`; stores
// every plan in one transaction through Store::apply (logged under the store's change
// source), or with dryRun stores nothing. An employee whose increase or rate is
// refused is listed and left as they are.
model::WriteResult applySchedule(model::Store& store, const rules::PaySchedule& schedule, StepApply what, QDate day,
                                 bool dryRun, StepApplyReport* report);

// The commands' run of applySchedule on the store's own schedule, under the change
// source `source`: tells out what was done (or, with dryRun, would be) and who was
// left as they are, err why nothing was stored; answers the exit status. A user
// without the update right may look with dryRun only.
int runApplyCommand(model::Store& store, StepApply what, QDate day, bool dryRun, const QString& source,
                    QTextStream& out, QTextStream& err);

}  // namespace salary::app
