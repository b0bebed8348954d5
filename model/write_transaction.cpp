#include "write_transaction.h"

#include "sql_query.h"

namespace salary::model {

WriteTransaction::WriteTransaction(QSqlDatabase db, SqlDialect dialect) : db_(std::move(db)), dialect_(dialect) {}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        QSqlQuery q(db_);
        QString error;
        if (!run(q, QStringLiteral("ROLLBACK"), {}, &error))
            qCWarning(storeLog) << "rollback failed:" << error;
    }
}

bool WriteTransaction::begin(QString* error) {
    QSqlQuery q(db_);
    open_ = run(q, beginWriteSql(dialect_), {}, error);
    return open_;
}

bool WriteTransaction::commit(QString* error) {
    QSqlQuery q(db_);
    if (!run(q, QStringLiteral("COMMIT"), {}, error))
        return false;  // still open: the destructor rolls back
    open_ = false;
    return true;
}

}  // namespace salary::model
