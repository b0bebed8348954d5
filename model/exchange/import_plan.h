#pragma once

#include "model/record.h"
#include "source_rows.h"

#include <array>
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

struct ImportPlan {
    std::vector<model::Record> records;  // what the store takes, SALARY rows first
    std::vector<Refusal> refusals;       // one or more per refused row
    std::array<TableCounts, 3> counts{}; // by TableId
    QString fatal;  // non-empty: the import as a whole is refused, with this reason
};

// Checks the rows of the three tables, given in TableId order, against their fields
// and against each other. A value that does not fit its field, a blank NAME, or a
// SALPERS or SALHIST row without an imported employee refuses the row; a NAME that
// appears twice in SALARY or SALPERS refuses the whole import.
ImportPlan planImport(const std::array<SourceRows, 3>& tables);

}  // namespace salary::exchange
