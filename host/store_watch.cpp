#include "store_watch.h"

#include "model/store.h"

#include <QSqlQuery>
#include <QVariant>

namespace salary::host {

StoreWatch::StoreWatch(model::Store& store) : store_(store), seen_(version()) {}

std::optional<qint64> StoreWatch::version() const {
    // PostgreSQL tells of changes only by notifications its triggers would send.
    if (store_.isPostgres())
        return std::nullopt;
    QSqlQuery q(store_.database());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool StoreWatch::changedSinceLastLook() {
    const auto now = version();
    const bool changed = now && seen_ && *now != *seen_;
    if (now)
        seen_ = now;
    return changed;
}

}  // namespace salary::host
