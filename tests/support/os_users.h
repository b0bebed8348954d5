#pragma once

#include "model/store.h"

#include <QString>

#include <pwd.h>

namespace salary::testing {

// An account of this machine other than the one running the tests, for the update
// right on SQLite, which goes only to accounts that exist.
inline QString otherOsUser() {
    for (const char* name : {"nobody", "daemon", "bin", "root"})
        if (getpwnam(name) && QString::fromLatin1(name) != model::Store::currentOsUser())
            return QString::fromLatin1(name);
    return {};
}

}  // namespace salary::testing
