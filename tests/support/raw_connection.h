#pragma once

#include "model/engine.h"
#include "model/store_location.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace salary::testing {

// A connection of its own to a store's location, beside any store: it opens no store
// and so upgrades none.
class RawConnection {
public:
    explicit RawConnection(const QString& location) : name_(QStringLiteral("raw-connection-%1").arg(++opened_)) {
        QString error;
        const auto where = model::parseStoreLocation(location, &error);
        engine_ = where->engine;
        QSqlDatabase db = QSqlDatabase::addDatabase(engine_->qtDriverName(), name_);
        engine_->setConnection(db, *where, false);
        if (!db.open())
            qWarning().noquote() << db.lastError().text();
    }
    ~RawConnection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }
    const model::Engine& engine() const { return *engine_; }

private:
    static inline int opened_ = 0;
    QString name_;
    const model::Engine* engine_ = nullptr;
};

}  // namespace salary::testing
