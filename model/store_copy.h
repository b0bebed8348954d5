#pragma once

#include "change_log.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace salary::model {

class Engine;

// What a copy of a store's contents carries, and what became of its holders.
struct StoreCopy {
    qint64 employees = 0;
    qint64 entries = 0;           // of the change log
    QStringList holders;          // of the update right, given to the new store
    QStringList holdersLeftOut;   // PostgreSQL: names that are no login on the server
};

// Copies the three tables, the holders of the update right and the change log with its
// seals from source into target, a store created in the write transaction open on
// it, either engine to either. The target's triggers log none of the copy's own
// writes: the log is the source's, as it was. summary, when given, is one more entry
// after it (on PostgreSQL the copy needs one). The source is read as one state: the
// caller holds a snapshot on it.
bool copyStoreContents(const QSqlDatabase& source, const Engine& sourceEngine, const QSqlDatabase& target,
                       const Engine& targetEngine, const ChangeContext& context, const QString& summary,
                       StoreCopy* copied, QString* error);

}  // namespace salary::model
