#pragma once

#include <QString>

namespace salary::model::postgres {

// The views for analysts (PostgresEngine::makeAnalystViews), in the store's own
// schema, in lower-case names that need no quotes (employee, personal_data,
// salary_history, change_log): amounts as numeric(16,2), dates as date, a personal
// value as kWithheldText for a user who may not read its column of SALPERS, and the
// log whole only for a user who may read the log itself. Every table, view and column
// of the store gets a comment: the field's label as the form shows it, and its unit.
// The views show the fields of the layout that made them.

// A field's name in the views: lower case, a word break of the name an underscore,
// "#" as "_number" (PD# is pd_number).
QString viewColumnName(const char* field);

}  // namespace salary::model::postgres
