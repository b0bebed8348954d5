#pragma once

#include "page_document.h"
#include "progress.h"

#include "model/store.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace salary::reports {

// One increase that falls due: a step (DATE_NEXT_step) or a grade (Date_next_grade).
struct DueLine {
    enum class Increase { Step, Grade };
    QString name;
    Increase increase = Increase::Step;
    QDate due;
    bool pastDue = false;  // the date has passed without the employee being moved on
    QString grade, step, position;
};

// Every increase due within `within` days of asOf (asOf itself included), and every
// one whose date lies before asOf, however old, by date. Employees separated before
// asOf are left out.
struct DueReport {
    QDate asOf;
    int within = 90;
    qint64 employees = 0;  // read
    std::vector<DueLine> lines;
};

inline constexpr int kLongestDueWindow = 3660;  // days: ten years

bool buildDueReport(model::Store& store, const QDate& asOf, int within, DueReport* report, QString* error,
                    const Progress& progress = {});

QString dueCsv(const DueReport& report);
QJsonObject dueJson(const DueReport& report);
PageDocument duePages(const DueReport& report, const QLocale& locale, const QDate& made);

}  // namespace salary::reports
