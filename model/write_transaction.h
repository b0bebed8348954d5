#pragma once

#include <QSqlDatabase>
#include <QString>

namespace salary::model {

class Engine;

// The refusal of every write to a store that cannot be written.
QString readOnlyRefusal();

// One write transaction, rolled back unless committed.
class WriteTransaction {
public:
    WriteTransaction(QSqlDatabase db, const Engine& engine);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool begin(QString* error);
    bool commit(QString* error);

private:
    QSqlDatabase db_;
    const Engine& engine_;
    bool open_ = false;
};

}  // namespace salary::model
