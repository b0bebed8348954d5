#pragma once

#include <QtGlobal>

#include <optional>

namespace salary::model {
class Store;
}

namespace salary::host {

// Tells whether another connection has stored anything since the last look. On
// SQLite the database's data_version says so without reading any table.
class StoreWatch {
public:
    explicit StoreWatch(model::Store& store);
    // True when another connection committed since the last call (or since made).
    bool changedSinceLastLook();

private:
    std::optional<qint64> version() const;

    model::Store& store_;
    std::optional<qint64> seen_;
};

}  // namespace salary::host
