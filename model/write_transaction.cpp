#include "write_transaction.h"

#include "sql_query.h"

#include <QSqlError>

namespace salary::model {

WriteTransaction::WriteTransaction(QSqlDatabase db, SqlDialect dialect) : db_(std::move(db)), dialect_(dialect) {}

WriteTransaction::~WriteTransaction() {
    if (open_ && !db_.rollback())
        qCWarning(storeLog) << "rollback failed:" << sqlErrorText(db_.lastError());
}

bool WriteTransaction::begin(QString* error) {
    QSqlQuery q(db_);
    open_ = run(q, beginWriteSql(dialect_), {}, error);
    return open_;
}

// Through the driver: on PostgreSQL a COMMIT after a failed statement rolls back
// without an error, which only the driver's commit notices.
bool WriteTransaction::commit(QString* error) {
    if (!db_.commit()) {
        *error = sqlErrorText(db_.lastError());
        return false;  // still open: the destructor rolls back
    }
    open_ = false;
    return true;
}

}  // namespace salary::model
