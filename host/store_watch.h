#pragma once

#include <QtGlobal>

#include <optional>

namespace salary::model {
class Store;
}

namespace salary::host {

// Tells whether another connection has stored anything since the last look. On
// SQLite the database's data_version says so without reading any table; PostgreSQL
// cannot tell without notifications of its own, so there each look may have missed
// something and the caller compares the record it shows with the store.
class StoreWatch {
public:
    enum class Seen { Nothing, Changes, CannotTell };

    explicit StoreWatch(model::Store& store);
    Seen lookAgain();

private:
    std::optional<qint64> version() const;

    model::Store& store_;
    std::optional<qint64> seen_;
};

}  // namespace salary::host
