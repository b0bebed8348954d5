#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace salary::model {
class ChangeNotices;
class Store;
}  // namespace salary::model

namespace salary::host {

// Tells whether another connection has stored anything since the last look. On
// SQLite the database's data_version says so without reading any table. PostgreSQL
// sends a notice of each change, and the watch calls heardOfChanges at once (a standby
// sends none, and is compared like SQLite by the log position it has replayed); between
// notices it cannot tell (a lost connection hears nothing), so there the caller
// compares the record it shows with the store, less often.
class StoreWatch {
public:
    enum class Seen { Nothing, Changes, CannotTell };

    StoreWatch(model::Store& store, std::function<void()> heardOfChanges);
    ~StoreWatch();
    Seen lookAgain();
    // Whether the store itself tells of changes, so that looks may be rare.
    bool hearsOfChanges() const;

private:
    std::optional<qint64> version() const;

    std::unique_ptr<model::ChangeNotices> notices_;
    std::optional<qint64> seen_;
    bool movesWithOthers_ = false;  // the version moves with changes of other stores too
    bool heard_ = false;
};

}  // namespace salary::host
