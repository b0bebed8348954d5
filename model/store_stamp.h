#pragma once

#include <QString>

namespace salary::model {

// What a store records of itself. Program versions are empty where unknown: a store
// from before they were kept, a program that does not tell its version, or a store
// never upgraded since it was created.
struct StoreStamp {
    int layout = 0;  // the version of the store's layout; 0: no store there yet
    QString createdBy;
    QString upgradedBy;
};

}  // namespace salary::model
