#include "personal_steps.h"

#include "change_log_sql.h"
#include "personal_values.h"
#include "schema.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store_identity.h"

namespace salary::model {
namespace {

QString rule() { return quoted(kPersonalRuleTable); }
QString access() { return quoted(kPersonalAccessTable); }
QString user() { return quoted(kAccessUserColumn); }

QString pgReaderMay(const QString& schema) {
    return QStringLiteral("(SELECT has_column_privilege(%1::regclass, '%2', 'SELECT'))")
        .arg(sqlLiteral(quoted(schema) + QLatin1Char('.') + quoted("SALPERS")), personalFieldNames().first());
}

QString maskedPersonalViewSql(SqlDialect dialect, int layout, const QString& reveal) {
    QStringList columns;
    for (const FieldDef& f : fieldsAt(table(TableId::Salpers), layout)) {
        const QString c = quoted(f.name);
        if (!isPersonalField(f.name))
            columns << c;
        else if (dialect == SqlDialect::Sqlite)
            columns << QStringLiteral("NULL AS %1").arg(c);
        else
            columns << QStringLiteral("CASE WHEN %1 THEN %2 END AS %2").arg(reveal, c);
    }
    return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
        .arg(quoted(kMaskedPersonalView), columns.join(QStringLiteral(", ")), quoted("SALPERS"));
}


QStringList sqliteStep(int layout) {
    const auto logged = [](const char* trigger, const char* event, const char* on, const QString& when,
                           const QString& entry) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4BEGIN %5; END")
            .arg(quoted(trigger), QLatin1String(event), quoted(on), when, entry);
    };
    const QString oldUser = QStringLiteral("OLD.") + user(), newUser = QStringLiteral("NEW.") + user();
    const QString none = QStringLiteral("NULL"), accessName = QString::fromLatin1(kPersonalAccessTable),
                  ruleName = QString::fromLatin1(kPersonalRuleTable);
    return {
        QStringLiteral("CREATE TABLE %1 (\"RESTRICTED\" SMALLINT NOT NULL CHECK (\"RESTRICTED\" IN (0, 1)))").arg(rule()),
        QStringLiteral("INSERT INTO %1 VALUES (0)").arg(rule()),
        QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(%3) PRIMARY KEY)").arg(access(), user()).arg(kAccessUserSize),
        // Without its row the values would read as open to everyone.
        QStringLiteral("CREATE TRIGGER \"SALARY_PERSONAL_RULE_KEPT\" BEFORE DELETE ON %1 BEGIN "
                       "SELECT RAISE(ABORT, 'The rule for personal values cannot be deleted.'); END")
            .arg(rule()),
        logged("SALARY_PERSONAL_RULE_LOG_UPDATE", "UPDATE", kPersonalRuleTable,
               QStringLiteral("WHEN OLD.\"RESTRICTED\" IS NOT NEW.\"RESTRICTED\" "),
               sqliteLogEntrySql(ruleName, none,
                                 QStringLiteral("CASE WHEN NEW.\"RESTRICTED\" = 1 THEN 'restrict' ELSE 'unrestrict' END"),
                                 none, none)),
        logged("SALARY_PERSONAL_ACCESS_LOG_INSERT", "INSERT", kPersonalAccessTable, {},
               sqliteLogEntrySql(accessName, newUser, QStringLiteral("'allow'"), none, newUser)),
        logged("SALARY_PERSONAL_ACCESS_LOG_DELETE", "DELETE", kPersonalAccessTable, {},
               sqliteLogEntrySql(accessName, oldUser, QStringLiteral("'deny'"), oldUser, none)),
        QStringLiteral("DROP VIEW %1").arg(quoted(kMaskedChangeLogView)),
        maskedChangeLogViewSql(SqlDialect::Sqlite, {}),
        maskedPersonalViewSql(SqlDialect::Sqlite, layout, {}),
    };
}

// The functions check the caller, take one change of the readers at a time, and log
// the change themselves: a role's membership and a table's privileges change no row a
// trigger could log.
QString pgFunction(const QString& definer, const QString& signature, const QString& body) {
    return QStringLiteral(R"(CREATE FUNCTION %1 RETURNS boolean %2 AS $body$
BEGIN
    %3
    PERFORM pg_advisory_xact_lock(hashtext(salary_personal_role()));
    IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change who reads personal values; % does not.',
            session_user;
    END IF;
    %4
    RETURN true;
END $body$)")
        .arg(signature, definer, pgRefuseCopySql(), body);
}

QStringList pgStep(const QString& schema, int layout) {
    const QString definer = pgOwnersRights(schema);
    const QString salpers = quoted(schema) + QLatin1Char('.') + quoted("SALPERS");
    const QString ruleHere = quoted(schema) + QLatin1Char('.') + rule();
    const QString reveal = pgReaderMay(schema);
    const QString member = QStringLiteral(
        "EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
        "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_personal_role() AND u.rolname = grantee)");
    QStringList open;
    for (const FieldDef& f : fieldsAt(table(TableId::Salpers), layout))
        if (!isPersonalField(f.name))
            open << quoted(f.name);
    const QString none = QStringLiteral("NULL"), ruleName = QString::fromLatin1(kPersonalRuleTable),
                  accessName = QString::fromLatin1(kPersonalAccessTable);
    return QStringList{
        // Named after the holders' role, so that a copy that takes a role of its own
        // names its readers' role after it too.
        QStringLiteral("CREATE FUNCTION salary_personal_role() RETURNS text LANGUAGE sql STABLE "
                       "SET search_path = %1, pg_temp AS $$ SELECT regexp_replace(salary_update_role(), '_update$', "
                       "'_person') $$")
            .arg(quoted(schema)),
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = salary_personal_role()) THEN "
                       "EXECUTE format('CREATE ROLE %I NOLOGIN', salary_personal_role()); END IF; "
                       "EXECUTE format('GRANT SELECT ON %1 TO %I, %I', salary_personal_role(), salary_update_role()); "
                       "END $$")
            .arg(QString(salpers).replace(u'%', QStringLiteral("%%"))),
        QStringLiteral("GRANT SELECT (%1) ON %2 TO PUBLIC").arg(open.join(QStringLiteral(", ")), salpers),
        QStringLiteral("CREATE TABLE %1 (\"RESTRICTED\" SMALLINT NOT NULL CHECK (\"RESTRICTED\" IN (0, 1)))").arg(rule()),
        QStringLiteral("INSERT INTO %1 VALUES (0)").arg(rule()),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(rule()),
        maskedPersonalViewSql(SqlDialect::Postgres, layout, reveal),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedPersonalView)),
        QStringLiteral("DROP VIEW %1").arg(quoted(kMaskedChangeLogView)),
        maskedChangeLogViewSql(SqlDialect::Postgres, reveal),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedChangeLogView)),
        pgFunction(definer, QStringLiteral("salary_restrict_personal(restricted boolean)"),
                   QStringLiteral("IF (SELECT \"RESTRICTED\" = 1 FROM %1) = restricted THEN RETURN false; END IF;\n"
                                  "    IF restricted THEN REVOKE SELECT ON %2 FROM PUBLIC;\n"
                                  "    ELSE GRANT SELECT ON %2 TO PUBLIC; END IF;\n"
                                  "    UPDATE %1 SET \"RESTRICTED\" = CASE WHEN restricted THEN 1 ELSE 0 END;\n    %3")
                       .arg(ruleHere, salpers,
                            pgLogEntrySql(PgTables(schema), ruleName, none,
                                          QStringLiteral("CASE WHEN restricted THEN 'restrict' ELSE 'unrestrict' END"),
                                          none, none))),
        pgFunction(definer, QStringLiteral("salary_allow_personal(grantee text)"),
                   QStringLiteral("IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = grantee) THEN\n"
                                  "        RAISE EXCEPTION 'The database has no user %.', grantee;\n    END IF;\n"
                                  "    IF %1 THEN RETURN false; END IF;\n"
                                  "    EXECUTE format('GRANT %I TO %I', salary_personal_role(), grantee);\n    %2")
                       .arg(member, pgLogEntrySql(PgTables(schema), accessName, QStringLiteral("grantee"), QStringLiteral("'allow'"), none,
                                                  QStringLiteral("grantee")))),
        pgFunction(definer, QStringLiteral("salary_deny_personal(grantee text)"),
                   QStringLiteral("IF NOT %1 THEN\n"
                                  "        RAISE EXCEPTION '% is not among the users allowed to read personal values.', "
                                  "grantee;\n    END IF;\n"
                                  "    EXECUTE format('REVOKE %I FROM %I', salary_personal_role(), grantee);\n    %2")
                       .arg(member, pgLogEntrySql(PgTables(schema), accessName, QStringLiteral("grantee"), QStringLiteral("'deny'"),
                                                  QStringLiteral("grantee"), none))),
    } + holderFunctionsSql(QLatin1String(kPersonalRightFunctions));
}

}  // namespace

bool keepPersonalValuesApart(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    if (dialect == SqlDialect::Sqlite)
        return runAll(q, sqliteStep(layout), error);
    const QString schema = storeSchema(q, error);
    return !schema.isEmpty() && runAll(q, pgStep(schema, layout), error);
}

bool keepPersonalRuleForFields(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    const QString drop = QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoted(kMaskedPersonalView));
    if (dialect == SqlDialect::Sqlite)
        return runAll(q, {drop, maskedPersonalViewSql(dialect, layout, {})}, error);
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    QStringList open;
    for (const FieldDef& f : fieldsAt(table(TableId::Salpers), layout))
        if (!isPersonalField(f.name))
            open << quoted(f.name);
    return runAll(q,
                  {drop, maskedPersonalViewSql(dialect, layout, pgReaderMay(schema)),
                   QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedPersonalView)),
                   QStringLiteral("GRANT SELECT (%1) ON %2 TO PUBLIC").arg(open.join(QStringLiteral(", ")), quoted("SALPERS"))},
                  error);
}

}  // namespace salary::model
