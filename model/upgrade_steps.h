#pragma once

#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>

#include <span>

namespace salary::model {

// The layout every store starts from: what createBaseSchemaSql makes. Each step
// below raises the layout by one version.
inline constexpr int kBaseSchemaVersion = 2;

struct UpgradeStep {
    const char* purpose;  // for the message when the step fails
    // Runs inside the upgrade's write transaction; q is a query on its connection.
    bool (*run)(QSqlQuery& q, SqlDialect dialect, QString* error);
};

// The steps from kBaseSchemaVersion on, in order: step i takes a store from layout
// kBaseSchemaVersion + i to the next. A change of the layout is one more step at the
// end of this list, and nothing else.
std::span<const UpgradeStep> upgradeSteps();

inline int currentSchemaVersion() { return kBaseSchemaVersion + static_cast<int>(upgradeSteps().size()); }

}  // namespace salary::model
