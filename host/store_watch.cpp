/*
 * Answers whether the store has changed since the last look from two sources: a change notice,
 * which sets heard_, and a version number compared with the one kept in seen_. A notice heard
 * settles the look before the version is read.
 */
#include "store_watch.h"

#include "model/change_notices.h"
#include "model/store.h"

namespace salary::host {

// seen_ starts from version(), which reads through notices_, so notices_ has to stay declared
// before it.
StoreWatch::StoreWatch(model::Store& store, std::function<void()> heardOfChanges)
    : notices_(std::make_unique<model::ChangeNotices>(store)), seen_(version()), movesWithOthers_(store.isReadOnly()) {
    QObject::connect(notices_.get(), &model::ChangeNotices::changedElsewhere, notices_.get(),
                     [this, heardOfChanges = std::move(heardOfChanges)] {
                         heard_ = true;
                         if (heardOfChanges)
                             heardOfChanges();
                     });
}

StoreWatch::~StoreWatch() = default;

bool StoreWatch::hearsOfChanges() const { return notices_->listening(); }

std::optional<qint64> StoreWatch::version() const { return notices_->dataVersion(); }

StoreWatch::Seen StoreWatch::lookAgain() {
    if (heard_) {
        heard_ = false;
        return Seen::Changes;
    }
    const auto now = version();
    // With either reading missing there is nothing to compare; the new one is kept for the next
    // look.
    if (!now || !seen_) {
        seen_ = now;
        return Seen::CannotTell;
    }
    const bool changed = *now != *seen_;
    seen_ = now;
    if (!changed)
        return Seen::Nothing;
    // A standby's log position moves with whatever its primary writes, this store's
    // or not: only the record shown, compared with the store, tells.
    return movesWithOthers_ ? Seen::CannotTell : Seen::Changes;
}

}  // namespace salary::host
