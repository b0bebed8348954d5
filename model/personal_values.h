#pragma once

#include "change_context.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

namespace salary::model {

class Engine;

// Personal values: the fields of SALPERS that identify or reach a person. Reading them
// is a right of its own. By default every user of the store reads them; once a holder
// of the update right restricts them, only the holders and the users allowed read
// them, and everyone else reads them withheld: through the masked views, shown as
// kWithheldText.
bool isPersonalField(const char* field);
bool isPersonalField(const QString& field);
const QStringList& personalFieldNames();
inline constexpr const char* kWithheldText = "****";

// SALPERS with its personal values blank for a reader who may not read them.
inline constexpr const char* kMaskedPersonalView = "SALPERS_MASKED";
// Whether the values are restricted: one row.
inline constexpr const char* kPersonalRuleTable = "SALARY_PERSONAL_RULE";
// SQLite: the users allowed to read them. PostgreSQL: the members of a role of the
// store's own, salary_personal_role(), to which the server gives the columns.
inline constexpr const char* kPersonalAccessTable = "SALARY_PERSONAL_ACCESS";

// The one rule: whether user reads personal values. On PostgreSQL the server's
// column privilege, which the functions below keep to the same rule.
bool mayReadPersonal(const QSqlDatabase& db, const Engine& engine, const QString& user);

// The same for the user of this connection (PostgreSQL's session user, SQLite's
// operating-system user), and where that user reads SALPERS from: the table itself,
// or its masked view.
bool readsPersonal(const QSqlDatabase& db);
QString personalRowsSource(const QSqlDatabase& db);

struct PersonalReaders {
    bool restricted = false;
    QStringList allowed;  // besides the holders of the update right
};
std::optional<PersonalReaders> personalReaders(const QSqlDatabase& db, const Engine& engine, QString* error);

enum class PersonalChange { Restrict, Unrestrict, Allow, Deny };
// A holder of the update right (acting) changes who reads personal values, in one
// logged write transaction. *changed is false when the store was that way already.
bool changePersonalReaders(const QSqlDatabase& db, const Engine& engine, const ChangeContext& context,
                           const QString& acting, PersonalChange change, const QString& user, bool* changed,
                           QString* error);

// PostgreSQL, when a copy takes a role of its own for its holders (store_identity.h):
// its readers of personal values take one too, with the same members, and the roles
// it came with lose SALPERS.
bool movePersonalReadersOfCopy(QSqlQuery& q, const QString& updateRoleBefore, QString* error);

// A restore: the restriction and the users allowed, as the source has them, without
// new log entries (the copied log holds them).
bool copyPersonalReaders(const QSqlDatabase& source, const Engine& sourceEngine, const QSqlDatabase& target,
                         const Engine& targetEngine, QString* error);

}  // namespace salary::model
