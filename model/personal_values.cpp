/*
 * Decides which fields are personal, who may read them, and how that rule is changed or carried to
 * a copy. The questions and changes that differ between databases go to the Engine; what is shared
 * here is the order of checks, the transaction and the handling of failures. Readers pick their
 * source through personalRowsSource, while changePersonalReaders alone opens a logged write, the
 * copying functions running on what their caller has open.
 */
#include "personal_values.h"

#include "access.h"
#include "change_log.h"
#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"

namespace salary::model {
namespace {

QString rule() { return quoted(kPersonalRuleTable); }

}  // namespace

const QStringList& personalFieldNames() {
    static const QStringList names{QStringLiteral("SSN"),  QStringLiteral("DOB"),      QStringLiteral("ADDRESS1"),
                                   QStringLiteral("ADDRESS2"), QStringLiteral("CITY"), QStringLiteral("STATE"),
                                   QStringLiteral("ZIP"),  QStringLiteral("PHONE")};
    return names;
}

// Compares whole names without regard to case: ssn matches, ZIP4 does not.
bool isPersonalField(const QString& field) { return personalFieldNames().contains(field, Qt::CaseInsensitive); }
bool isPersonalField(const char* field) { return isPersonalField(QString::fromLatin1(field)); }

bool mayReadPersonal(const QSqlDatabase& db, const Engine& engine, const QString& who) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    // A failed query and an answer without a row both count as no, so an error withholds the
    // values instead of showing them.
    if (!engine.askMayReadPersonal(q, who, &error) || !q.next()) {
        qCWarning(storeLog) << "asking whether personal values may be read failed:" << error;
        return false;
    }
    return q.value(0).toBool();
}

bool readsPersonal(const QSqlDatabase& db) { return engineOf(db).readsPersonal(db); }

QString personalRowsSource(const QSqlDatabase& db) {
    return quoted(readsPersonal(db) ? "SALPERS" : kMaskedPersonalView);
}

std::optional<PersonalReaders> personalReaders(const QSqlDatabase& db, const Engine& engine, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    PersonalReaders readers;
    if (!run(q, QStringLiteral("SELECT \"RESTRICTED\" FROM %1").arg(rule()), {}, error))
        return std::nullopt;
    // A rule table without a row reads as unrestricted; only a stored 1 restricts.
    readers.restricted = q.next() && q.value(0).toInt() == 1;
    q.finish();
    if (!run(q, engine.personalReadersSql(), {}, error))
        return std::nullopt;
    while (q.next())
        readers.allowed << q.value(0).toString();
    return readers;
}

// Read *changed only after a true return: it is set before the commit, which can still fail.
bool changePersonalReaders(const QSqlDatabase& db, const Engine& engine, const ChangeContext& context,
                           const QString& acting, PersonalChange change, const QString& who, bool* changed,
                           QString* error) {
    *changed = false;
    // Asked here too: on PostgreSQL only the holders may run the functions at all.
    if (!userHasRight(db, engine, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change who reads personal values"));
        return false;
    }
    // Made before the transaction, so that it is freed after a rollback.
    QSqlQuery q(db);
    LoggedWrite tx(db, engine, context);
    if (!tx.begin(error))
        return false;
    // The result has three outcomes: empty for a failure, false when the store was already that
    // way, true for a change. Both of the latter go on to the commit.
    const auto done = engine.changePersonalReaders(q, db, acting, change, who, error);
    if (!done)
        return false;
    *changed = *done;
    return tx.commit(error);
}

bool movePersonalReadersOfCopy(QSqlQuery& q, const QString& updateRoleBefore, QString* error) {
    // The role names follow from the update role's: pay_update gives pay_person. The block does
    // nothing if the store has no salary_personal_role() or its role's name is unchanged.
    // Otherwise the old role's members join the new one before the old roles lose SALPERS. A DO
    // block takes no parameters, so the name is written in as a literal with its quotes doubled.
    const QString sql = QStringLiteral(R"(
DO $salary$
DECLARE
    old_holders text := %1;
    old_readers text := regexp_replace(old_holders, '_update$', '_person');
    readers text;
    reader text;
BEGIN
    IF to_regprocedure('salary_personal_role()') IS NULL THEN
        RETURN;
    END IF;
    readers := salary_personal_role();
    IF readers = old_readers THEN
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = readers) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', readers);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old_readers) THEN
        FOR reader IN SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                      JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = old_readers LOOP
            EXECUTE format('GRANT %I TO %I', readers, reader);
        END LOOP;
        EXECUTE format('REVOKE SELECT ON "SALPERS" FROM %I', old_readers);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old_holders) THEN
        EXECUTE format('REVOKE SELECT ON "SALPERS" FROM %I', old_holders);
    END IF;
    EXECUTE format('GRANT SELECT ON "SALPERS" TO %I, %I', readers, salary_update_role());
END $salary$)")
                            .arg(QLatin1Char('\'') + QString(updateRoleBefore).replace(u'\'', QStringLiteral("''")) +
                                 QLatin1Char('\''));
    return run(q, sql, {}, error);
}

bool copyPersonalReaders(const QSqlDatabase& source, const Engine& sourceEngine, const QSqlDatabase& target,
                         const Engine& targetEngine, QString* error) {
    // Keeps the failed read's message away from the caller's error, since that case returns true
    // and leaves the target's rule as it is.
    QString unreadable;
    // A backup from before personal values had readers of their own: read by everyone.
    const auto readers = personalReaders(source, sourceEngine, &unreadable);
    if (!readers)
        return true;
    QSqlQuery q(target);
    q.setForwardOnly(true);
    return targetEngine.restorePersonalReaders(q, *readers, error);
}

}  // namespace salary::model
