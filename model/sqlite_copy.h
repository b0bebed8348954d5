#pragma once

#include <QSqlDatabase>
#include <QString>

namespace salary::model {

// A copy of the SQLite database under db, as one consistent state, into path: an
// empty file there already (made private by whoever made it). The copy is made in
// one step of SQLite's online backup, through db's own connection: a copy in steps
// would start again whenever another program writes, and might never end beside a
// batch. The copy keeps no journal of its own and is on disk when this returns.
bool writeSqliteCopy(const QSqlDatabase& db, const QString& path, QString* error);
// The same through a connection of its own to the store file: for a copy while this
// program's connection holds the write lock, which SQLite's backup cannot read through.
// The copy is then the store as it is when the lock's holder commits nothing.
bool writeSqliteCopyOf(const QString& store, const QString& path, QString* error);

// fsync of a file this process wrote and closed, and that no program has open.
bool syncClosedFile(const QString& path, QString* error);

}  // namespace salary::model
