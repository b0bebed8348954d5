#include "store_watch.h"

#include "model/change_notices.h"
#include "model/store.h"

namespace salary::host {

StoreWatch::StoreWatch(model::Store& store, std::function<void()> heardOfChanges)
    : notices_(std::make_unique<model::ChangeNotices>(store)), seen_(version()) {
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
    if (!now || !seen_) {
        seen_ = now;
        return Seen::CannotTell;
    }
    const bool changed = *now != *seen_;
    seen_ = now;
    return changed ? Seen::Changes : Seen::Nothing;
}

}  // namespace salary::host
