#include "write_transaction.h"

#include "engine.h"
#include "sql_query.h"

#include <QSqlError>

namespace salary::model {

QString readOnlyRefusal() { return QStringLiteral("The store is read-only: it can be viewed, not changed."); }

WriteTransaction::WriteTransaction(QSqlDatabase db, const Engine& engine) : db_(std::move(db)), engine_(engine) {}

WriteTransaction::~WriteTransaction() {
    if (open_ && engine_.transactionStillOpen(db_) && !db_.rollback())
        qCWarning(storeLog) << "rollback failed:" << sqlErrorText(db_.lastError());
}

bool WriteTransaction::begin(QString* error) {
    if (engine_.isReadOnly(db_)) {
        *error = readOnlyRefusal();
        return false;
    }
    QSqlQuery q(db_);
    open_ = run(q, engine_.beginWriteSql(), {}, error);
    return open_;
}

// Through the driver: on PostgreSQL a COMMIT after a failed statement rolls back
// without an error, which only the driver's commit notices.
bool WriteTransaction::commit(QString* error) {
    if (!db_.commit()) {
        *error = sqlErrorText(db_.lastError());
        // The destructor rolls back what is still open.
        open_ = engine_.failedCommitMayStayOpen();
        return false;
    }
    open_ = false;
    return true;
}

}  // namespace salary::model
