#pragma once

#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>

namespace salary::model {

// The upgrade step that makes personal values a right of their own (personal_values.h):
// the rule and, on SQLite, the users allowed, logged by triggers; the masked views;
// on PostgreSQL the readers' role, the column privileges and the owner's functions
// that restrict, allow and deny.
bool keepPersonalValuesApart(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

// For a step that adds fields to SALPERS: the masked view made again from its fields
// of that layout, and on PostgreSQL the fields that are not personal given to every
// reader.
bool keepPersonalRuleForFields(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

}  // namespace salary::model
