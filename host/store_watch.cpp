/*
 * Answers whether the store was changed from elsewhere, from two sources: a flag raised by change
 * notices and, on SQLite, a version number compared with the one from the last look. Each look
 * uses up what it finds, so one change is reported once.
 */
#include "store_watch.h"

#include "model/change_notices.h"
#include "model/store.h"

#include <QSqlQuery>
#include <QVariant>

namespace salary::host {

StoreWatch::StoreWatch(model::Store& store, std::function<void()> heardOfChanges)
    : store_(store), notices_(std::make_unique<model::ChangeNotices>(store)), seen_(version()) {
    QObject::connect(notices_.get(), &model::ChangeNotices::changedElsewhere, notices_.get(),
                     [this, heardOfChanges = std::move(heardOfChanges)] {
                         heard_ = true;
                         if (heardOfChanges)
                             heardOfChanges();
                     });
}

// Defined here because ChangeNotices is only forward-declared in the header, and unique_ptr needs
// the full type to delete it.
StoreWatch::~StoreWatch() = default;

bool StoreWatch::hearsOfChanges() const { return notices_->listening(); }

// SQLite changes data_version when another connection commits, not for this connection's own
// writes. Empty on PostgreSQL or when the query fails.
std::optional<qint64> StoreWatch::version() const {
    if (store_.isPostgres())
        return std::nullopt;
    QSqlQuery q(store_.database());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

StoreWatch::Seen StoreWatch::lookAgain() {
    if (heard_) {
        heard_ = false;
        return Seen::Changes;
    }
    const auto now = version();
    // After a failed reading there is nothing to compare with, so this reading becomes the new
    // baseline. From then on, 4 followed by 5 gives Changes, and another 5 gives Nothing.
    if (!now || !seen_) {
        seen_ = now;
        return Seen::CannotTell;
    }
    const bool changed = *now != *seen_;
    seen_ = now;
    return changed ? Seen::Changes : Seen::Nothing;
}

}  // namespace salary::host
