#pragma once

#include "schema.h"

#include <QSqlQuery>
#include <QString>

#include <span>

namespace salary::model {

class Engine;

// A store starts from the base layout (kBaseSchemaVersion, what createBaseSchemaSql
// makes from the fields of that layout), and each step below raises it by one
// version. A new store is the base plus every step, so it equals an old store
// upgraded. What a step once did never changes: a change of the layout is one more
// step at the end of the list.
//
// To add a field to SALARY, SALPERS or SALHIST:
//   1. add it at the end of its table's list in schema.cpp as
//      addedIn(N, FieldDef{...}), N being the layout the new step makes
//      (currentSchemaVersion() + 1 before the step is added);
//   2. append UpgradeStep{"add <what the field is for>", addFieldsOfLayout} to the
//      list in upgrade_steps.cpp. It adds each field of layout N that the store
//      lacks, and makes again the triggers that list the table's fields (its change
//      log's and its employees' version), so that the field is logged and its changes
//      make the employee's results stale.
//   3. give it its label and unit in field_labels.cpp: the comment on its column. On
//      PostgreSQL the analysts' views (analyst_views.h) show the fields of the layout
//      that made them; a step that makes them again shows the new one.
// Several fields of one layout take one step.
// On PostgreSQL a step that makes a function names the store's tables with their
// schema (PgTables), as every function has since the layout that made them so; after
// the last step the store lists its triggers as made (listTriggersAsMade), so a step
// that changes a trigger needs nothing more for the check at open. A field that holds a computed result
// is not added this way yet: the lists of results (kSalaryResultColumns,
// kHistoryResultColumns, the computed fields of change_log_sql.cpp) are read by
// earlier steps as they are today, so each name in them must first carry its layout.

struct UpgradeStep {
    const char* purpose;  // for the message when the step fails
    // Runs inside the upgrade's write transaction; q is a query on its connection;
    // layout is the version the step makes, whose fields (fieldsAt) it writes from.
    bool (*run)(QSqlQuery& q, const Engine& engine, int layout, QString* error);
};

// The steps from kBaseSchemaVersion on, in order: step i takes a store from layout
// kBaseSchemaVersion + i to the next.
std::span<const UpgradeStep> upgradeSteps();

inline int currentSchemaVersion() { return kBaseSchemaVersion + static_cast<int>(upgradeSteps().size()); }

// Runs step i on a store of the layout before it.
inline bool runUpgradeStep(std::size_t i, QSqlQuery& q, const Engine& engine, QString* error) {
    return upgradeSteps()[i].run(q, engine, kBaseSchemaVersion + static_cast<int>(i) + 1, error);
}

// For tests only: what a developer does by hand to add a field (see above), done at
// run time, so that a test sees new and upgraded stores take a field the documented
// way. Call before any store opens; there is no taking it back.
void appendStepForTests(const UpgradeStep& step);
// Adds the field at the end of its table in one more layout, with its step.
void addFieldForTests(TableId table, FieldDef field);

}  // namespace salary::model
