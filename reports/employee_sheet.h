#pragma once

#include "amounts.h"
#include "page_document.h"

#include "calc/employee_calc.h"
#include "model/record.h"
#include "model/store.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace salary::reports {

// One employee's record for the file: the stored rows, with the results computed as
// of the day by the calculation the forms run (never the stored results, which may
// be stale).
struct EmployeeSheet {
    QDate asOf, fiscalStart, fiscalStop;
    bool masked = false;  // personal values withheld: the user may not read them
    model::Record salary;
    std::optional<model::Record> personal;
    std::vector<model::Record> history;
    calc::EmployeeCalc results;  // history: one per row of `history`
};

// Every field of the three tables, in table order, NAME left out: what a sheet shows.
const model::BatchFields& sheetFields();

// The sheet of rows holding sheetFields(), as a form's snapshot of the employee shown
// gives them, its edits not yet stored included. masked: the user may not read
// personal values (model::mayReadPersonal).
EmployeeSheet sheetOf(const model::EmployeeRows& rows, const QDate& asOf, bool masked);

// The sheet of the employee as stored. False with *error set when there is no such
// employee or a read fails.
bool buildEmployeeSheet(model::Store& store, const QString& name, const QDate& asOf, EmployeeSheet* sheet,
                        QString* error);

QJsonObject sheetJson(const EmployeeSheet& sheet);
PageDocument sheetPages(const EmployeeSheet& sheet, const QLocale& locale, const QDate& made);

}  // namespace salary::reports
