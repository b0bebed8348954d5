#pragma once

#include "record.h"

#include <QString>

#include <vector>

namespace salary::model {

// What became of a write: stored whole, refused (a value or key the store will not
// take; nothing written), or a conflict (another program changed a row after it was
// read; nothing written).
enum class WriteOutcome { Stored, Refused, Conflict };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Stored;
    QString message;                    // for the user, empty when stored
    std::vector<qint64> insertedRowIds; // SALHIST inserts, in the order given
    bool ok() const { return outcome == WriteOutcome::Stored; }
};

// One change of one row. `before` is the row as it was read (Update, Delete); the
// store writes only when the stored row still holds exactly those values.
struct RowChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind;
    Record before;
    Record after;
};

}  // namespace salary::model
