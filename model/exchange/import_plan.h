#pragma once

#include "model/record.h"
#include "source_rows.h"

#include <vector>

namespace salary::exchange {

// A row left out of the import, and why.
struct Refusal {
    QString fileName;
    qint64 row = 0;  // counted from 1; a CSV file's header row is not counted
    QString field;   // empty when the reason concerns the row as a whole
    QString reason;  // may quote the value where valueMayBeShown()
};

struct TableCounts {
    qint64 read = 0;
    qint64 refused = 0;
};

// The values of a row of the table brought to their fields, with a refusal for each
// value that does not fit, for a blank NAME, or for a row that cannot be read. The
// row goes into the import when it gets no refusal here and, for a SALPERS or
// SALHIST row, its employee goes in too.
model::Record checkRow(model::TableId table, const QString& fileName, const SourceRow& row, qint64 rowNumber,
                       std::vector<Refusal>& refusals);

// The NAME as the file gives it without spaces around it, for the check that no
// employee has two rows: empty when it cannot be read.
QString fileNameValue(const SourceRow& row);
// The same with the spaces around it.
QString givenNameValue(const SourceRow& row);

// The refusal of the whole import for a NAME in two rows of SALARY or SALPERS.
QString duplicateNameMessage(const QString& fileName, const QString& name, qint64 firstRow, qint64 secondRow);

// The refusal of a SALARY row whose NAME differs only in letter case or in spaces
// around it from that of an earlier row (otherRow), or of an employee in the store
// (otherRow 0).
Refusal sameNameAs(const QString& fileName, qint64 row, const QString& name, const QString& other, qint64 otherRow);

// The refusal of a SALPERS or SALHIST row whose employee is not imported; employeeRow
// is the employee's own refused SALARY row, 0 when SALARY has none of its NAME.
Refusal withoutEmployee(const QString& fileName, qint64 row, const QString& name, qint64 employeeRow);

}  // namespace salary::exchange
