// Bulk writes on SQLite: the program stores the staged rows itself, in its own write
// transaction; whoever may write the file may do anything to it, so no function of
// the store's could keep a writer from marking a bulk write.
#include "sqlite_engine.h"

namespace salary::model::sqlite {

bool SqliteEngine::keepBulkWritesToOwner(QSqlQuery&, int, QString*) const { return true; }

// The file's owner is the operating system's.
bool SqliteEngine::keepOwnerApart(QSqlQuery&, int, QString*) const { return true; }
bool SqliteEngine::actAsOwner(QSqlQuery&, QString*) const { return true; }

bool SqliteEngine::storesStagedRows() const { return false; }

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
