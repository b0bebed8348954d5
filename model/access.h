#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace salary::model {

// The update right, kept per operating-system user in the store's access table.
bool userHasRight(const QSqlDatabase& db, const QString& user);
bool grantRight(const QSqlDatabase& db, const QString& user, QString* error);  // true when already granted
bool revokeRight(const QSqlDatabase& db, const QString& user, QString* error);  // false when not granted
QStringList usersHavingRight(const QSqlDatabase& db);

// The effective user of this process, from the password database: environment
// variables such as USER can be set to anything by anyone.
QString effectiveOsUser();

}  // namespace salary::model
