#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

#include "change_context.h"

namespace salary::model {

class Engine;

// The update right: on SQLite kept per operating-system user in the store's access
// table; on PostgreSQL the membership of database users in the store's role.
bool userHasRight(const QSqlDatabase& db, const Engine& engine, const QString& user);
// SQLite: adds user to the table inside a transaction the caller holds, for the creator.
bool grantRight(const QSqlDatabase& db, const QString& user, QString* error);  // true when already granted
QStringList usersHavingRight(const QSqlDatabase& db, const Engine& engine);
// The database user of a PostgreSQL connection, whatever the operating system says.
QString sessionUser(const QSqlDatabase& db);

// Why user cannot hold the right, or nothing when it can: on SQLite an account of this
// machine's password database, on PostgreSQL a role that logs in, has no members and
// is no store's own role.
std::optional<QString> whyNoGrantee(const QSqlDatabase& db, const Engine& engine, const QString& user);

// "Only a user who holds the update right may <action>; <user> does not."
QString missingRightMessage(const QString& user, const QString& action);

// acting grants the right to user or revokes it, in one write transaction that also
// checks that acting holds the right and that revoking leaves a holder; the change
// log names the writer of context.
bool changeRight(const QSqlDatabase& db, const Engine& engine, const ChangeContext& context, const QString& acting,
                 const QString& user, bool grant, QString* error);

// The effective user of this process, from the password database: environment
// variables such as USER can be set to anything by anyone.
QString effectiveOsUser();

}  // namespace salary::model
