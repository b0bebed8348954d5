#pragma once

#include "store.h"

#include <QString>

namespace salary::model {

// A backup is a SQLite file of this program's layout holding the whole store as one
// state: the three tables, the holders of the update right and the change log with
// its seals. Of a SQLite store it is the store's own pages; of a PostgreSQL store, its
// rows read in one snapshot. Either restores onto either engine.
struct BackupResult {
    qint64 employees = 0;
    qint64 entries = 0;
    QStringList holders, holdersLeftOut;
};

// Writes the backup into file, whole or not at all, private to its owner; an existing
// file is replaced only with force, and a link there is replaced, never followed.
bool backupStore(const Store& store, const QString& file, bool force, QString* error);

// A new store at target, made from the backup file: refused when target holds a store
// (or, for a SQLite target, when there is any file there). The restored log is the
// backup's, with its seals, and one entry more that tells of the restore.
bool restoreStore(const QString& file, const QString& target, BackupResult* result, QString* error);

}  // namespace salary::model
