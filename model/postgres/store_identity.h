#pragma once

#include "pg_table_names.h"

#include "model/change_context.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

namespace salary::model {

class Engine;

// PostgreSQL: the store keeps the place it was made for (the database, by its oid and
// name, and the schema) and the role of its holders. A copy made elsewhere, by a
// restore or by pg_dump and pg_restore, finds itself out of place: nothing is written
// to it and no right is changed in it until its owner opens it, and it then takes a
// role of its own, with the holders of the role it came with, and gives the old role
// no right to it. The role a store uses is named after its place, which only one
// store at a time can hold.
// The table that keeps the place and the role, one row.
inline constexpr const char* kStorePlaceTable = "SALARY_STORE_PLACE";
// PostgreSQL: the functions that read the place and its role, and the log's lock that
// refuses a copy out of place, naming the store's tables as t does.
QStringList pgPlaceFunctionsSql(const QString& schema, const PgTables& t);

// PostgreSQL: the functions that change the right or log its change, which only the
// holders' role may run (each checks its caller too).
inline constexpr const char* kHolderFunctions =
    "salary_log_right(text, text), salary_grant_update(text), salary_revoke_update(text)";
// Those of later layouts that only the holders may run: the personal values' right
// and a bulk write's digest.
inline constexpr const char* kPersonalRightFunctions =
    "salary_restrict_personal(boolean), salary_allow_personal(text), salary_deny_personal(text)";
inline constexpr const char* kDigestFunction = "salary_log_digest(text, text)";
// The holders' functions, granted or revoked on a role that keeps them.
QStringList holderFunctionsSql(const QString& functions);

// The first statement of a function that changes a right: refused on a copy out of place.
QString pgRefuseCopySql();

// Whether the database user may act as the owner of the store's tables; *owner names
// the owner.
std::optional<bool> mayActAsOwner(const QSqlDatabase& db, QString* owner, QString* error);

// At the owner's opening: a store out of place takes its role as above, logged in
// the store's change log. *taken says whether it had to.
bool takeOwnRoleIfCopied(const QSqlDatabase& db, const ChangeContext& context, bool* taken, QString* error);

}  // namespace salary::model
