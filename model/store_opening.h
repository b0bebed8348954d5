#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace salary::model {

// What opening a store finds before its connection opens, and keeps until the store
// is open.
struct StoreOpening {
    bool mustExist = false;  // nothing is created where there is no store
    bool absent = false;     // there was none, and none was to be created
    bool readOnly = false;   // the store can be read, not written
    // Whatever the engine keeps as it is until the store is open (SQLite: the umask
    // under which it creates the files beside the store).
    std::shared_ptr<void> heldUntilOpen;
};

// How a connection waits for another's write lock: for up to limit, telling waiting
// how long it has waited so far between its tries. Lives as long as the connection.
struct LockWait {
    std::chrono::milliseconds limit{0};
    std::function<void(std::chrono::milliseconds waited)> waiting;
    std::chrono::steady_clock::time_point since;
};

}  // namespace salary::model
