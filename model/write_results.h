#pragma once

#include <QString>
#include <QtGlobal>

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

WriteResult refusedWrite(const QString& message);
// The engine failed: the user sees its words, and that nothing was stored.
WriteResult failedWrite(const QString& engineError);
// Why an employee cannot be named name: existing has that name, in the same spelling
// or in another letter case or spacing.
QString nameTakenMessage(const QString& existing, const QString& name);

}  // namespace salary::model
