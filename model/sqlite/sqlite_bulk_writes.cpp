// Bulk writes on SQLite: the program stores the staged rows itself, in its own write
// transaction; whoever may write the file may do anything to it, so no function of
// the store's could keep a writer from marking a bulk write.
#include "sqlite_engine.h"

#include "sqlite_change_log_sql.h"

#include "model/change_log_sql.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

namespace salary::model::sqlite {

bool SqliteEngine::keepBulkWritesToOwner(QSqlQuery&, int, QString*) const { return true; }

// The file's owner is the operating system's.
bool SqliteEngine::keepOwnerApart(QSqlQuery&, int, QString*) const { return true; }
bool SqliteEngine::actAsOwner(QSqlQuery&, QString*) const { return true; }

bool SqliteEngine::storesStagedRows() const { return false; }

bool SqliteEngine::markLoadChecksDetails(QSqlQuery& q, QString* error) const {
    return run(q, QStringLiteral("UPDATE %1 SET %2 = 1").arg(quoted(kChangeContextTable), quoted(kDetailsCheckedColumn)),
               {}, error);
}

bool SqliteEngine::endLoadChecksDetails(QSqlQuery& q, const QString& employees, QString* error) const {
    return run(q, QStringLiteral("UPDATE %1 SET %2 = 0").arg(quoted(kChangeContextTable), quoted(kDetailsCheckedColumn)),
               {}, error) &&
           run(q,
               QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 IN (%4)")
                   .arg(quoted("SALARY"), quoted(kRowVersionColumn), quoted("NAME"), employees),
               {}, error);
}

// Never called: storesStagedRows tells the program to store them.
bool SqliteEngine::storeStagedLoad(const QSqlDatabase&, const QStringList&, int, bool, const QString&,
                                   QString* error) const {
    *error = QStringLiteral("SQLite has no function that stores staged rows.");
    return false;
}

bool SqliteEngine::storeStagedResults(const QSqlDatabase&, const QStringList&, const QString&, const QString&,
                                      QString* error) const {
    *error = QStringLiteral("SQLite has no function that stores staged rows.");
    return false;
}

}  // namespace salary::model::sqlite
