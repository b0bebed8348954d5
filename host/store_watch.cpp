#include "store_watch.h"

#include "model/store.h"

#include <QSqlQuery>
#include <QVariant>

namespace salary::host {

StoreWatch::StoreWatch(model::Store& store) : store_(store), seen_(version()) {}

std::optional<qint64> StoreWatch::version() const {
    if (store_.isPostgres())
        return std::nullopt;
    QSqlQuery q(store_.database());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

StoreWatch::Seen StoreWatch::lookAgain() {
    const auto now = version();
    if (!now || !seen_) {
        seen_ = now;
        return Seen::CannotTell;
    }
    const bool changed = *now != *seen_;
    seen_ = now;
    return changed ? Seen::Changes : Seen::Nothing;
}

}  // namespace salary::host
