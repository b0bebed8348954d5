#pragma once

#include <QSqlDatabase>
#include <QString>

namespace salary::model::sqlite {

// A copy of the SQLite database under db, as one consistent state, into path: an
// empty file there already (made private by whoever made it). The copy is made in
// one step of SQLite's online backup, through db's own connection: a copy in steps
// would start again whenever another program writes, and might never end beside a
// batch. The copy keeps no journal of its own and is on disk when this returns.
bool writeSqliteCopy(const QSqlDatabase& db, const QString& path, QString* error);
// The same through a connection of its own to the store file, for a copy while this
// program's connection holds the write lock (SQLite's backup does not read through a
// connection that writes): no other program can write meanwhile, so the copy is the
// store exactly as the lock's holder found it.
bool writeSqliteCopyOf(const QString& store, const QString& path, QString* error);

// Before an upgrade from layout: a copy of the store file as it is, beside it, as
// NAME.before-upgrade-vLAYOUT.sqlite, private to its owner; *written names it. A copy
// an earlier upgrade left there is kept, and this one is numbered after it.
bool writeCopyBeforeUpgrade(const QString& store, int layout, QString* written, QString* error);

// A SQLite file closed by every connection, made a file on its own: no write-ahead log
// beside it, so that it reads on a medium that cannot be written too.
bool leaveWriteAheadLog(const QString& path, QString* error);

// fsync of a file this process wrote and closed, and that no program has open.
bool syncClosedFile(const QString& path, QString* error);

}  // namespace salary::model::sqlite
