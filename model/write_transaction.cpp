#include "write_transaction.h"

#include "engine.h"
#include "sql_query.h"
#include "sqlite_handle.h"

#include <QSqlError>

namespace salary::model {

WriteTransaction::WriteTransaction(QSqlDatabase db, SqlDialect dialect) : db_(std::move(db)), dialect_(dialect) {}
WriteTransaction::WriteTransaction(QSqlDatabase db, const Engine& engine)
    : WriteTransaction(std::move(db), engine.qtDriverName() == qtDriverName(SqlDialect::Postgres) ? SqlDialect::Postgres
                                                                                                 : SqlDialect::Sqlite) {}

WriteTransaction::~WriteTransaction() {
    if (open_ && stillOpen() && !db_.rollback())
        qCWarning(storeLog) << "rollback failed:" << sqlErrorText(db_.lastError());
}

// PostgreSQL keeps a failed transaction open until it is rolled back; SQLite may
// have rolled it back itself.
bool WriteTransaction::stillOpen() const { return dialect_ != SqlDialect::Sqlite || sqliteInTransaction(db_); }

bool WriteTransaction::begin(QString* error) {
    if (dialect_ == SqlDialect::Sqlite && sqliteReadOnly(db_)) {
        *error = QStringLiteral("The store is read-only: it can be viewed, not changed.");
        return false;
    }
    QSqlQuery q(db_);
    open_ = run(q, beginWriteSql(dialect_), {}, error);
    return open_;
}

// Through the driver: on PostgreSQL a COMMIT after a failed statement rolls back
// without an error, which only the driver's commit notices.
bool WriteTransaction::commit(QString* error) {
    if (!db_.commit()) {
        *error = sqlErrorText(db_.lastError());
        // A COMMIT that fails ends the transaction on PostgreSQL; on SQLite it may
        // still be open, and the destructor rolls it back.
        open_ = dialect_ == SqlDialect::Sqlite;
        return false;
    }
    open_ = false;
    return true;
}

}  // namespace salary::model
