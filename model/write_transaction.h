#pragma once

#include "sql_dialect.h"

#include <QSqlDatabase>
#include <QString>

namespace salary::model {

class Engine;

// One write transaction, rolled back unless committed.
class WriteTransaction {
public:
    WriteTransaction(QSqlDatabase db, SqlDialect dialect);
    WriteTransaction(QSqlDatabase db, const Engine& engine);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool begin(QString* error);
    bool commit(QString* error);

private:
    bool stillOpen() const;

    QSqlDatabase db_;
    SqlDialect dialect_;
    bool open_ = false;
};

}  // namespace salary::model
