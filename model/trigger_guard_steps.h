#pragma once

#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>

namespace salary::model {

// Upgrade steps that keep the log's triggers from being gone round.

// PostgreSQL: every function of the store names the store's tables with their schema.
// Most trigger functions run as the user who writes, with that user's search_path, in
// which a temporary table comes first: one named as a table of the store would take
// the counter's update or the version's raise in its place. The functions that change
// the right or log its change are for the holders' role only; the triggers' own are
// for no caller at all (a trigger runs its function without asking).
bool nameTablesWithTheirSchema(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

// PostgreSQL: TRUNCATE of SALARY, SALPERS or SALHIST is refused, since it fires no row
// trigger and its rows would leave no entry; and the store keeps the list of its
// triggers (kTriggerListTable), so that one disabled, dropped or replaced is found.
bool refuseTruncateAndListTriggers(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

// PostgreSQL: the store's triggers as they are, a digest each of the trigger and its
// function: rows of trigger, table, enabled and digest.
inline constexpr const char* kTriggerListTable = "SALARY_TRIGGER_LIST";
inline constexpr const char* kTriggerDigestsFunction = "salary_trigger_digests()";

// PostgreSQL, at the end of a creation or an upgrade: keeps the list of the store's
// triggers as the steps left them.
bool listTriggersAsMade(QSqlQuery& q, QString* error);

}  // namespace salary::model
