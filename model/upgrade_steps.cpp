#include "upgrade_steps.h"

#include "analyst_views.h"
#include "change_log_sql.h"
#include "digest_steps.h"
#include "field_steps.h"
#include "layout_for_tests.h"
#include "name_order_steps.h"
#include "pay_schedule_store.h"
#include "personal_steps.h"
#include "results_basis_steps.h"
#include "row_version_steps.h"
#include "schema.h"
#include "seal_batch_steps.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store_identity.h"
#include "trigger_guard_steps.h"

#include <array>
#include <vector>

namespace salary::model {
namespace {

// Marks a SQLite file as a store of this program, and keeps which program versions
// created and last upgraded the store.
bool stampStore(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    QStringList sql;
    if (dialect == SqlDialect::Sqlite)
        sql << QStringLiteral("PRAGMA application_id = %1").arg(kSqliteApplicationId);
    const QString version = quoted(kVersionTable);
    sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3)")
               .arg(version, quoted(kCreatedByColumn))
               .arg(kProgramVersionSize)
        << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3)")
               .arg(version, quoted(kUpgradedByColumn))
               .arg(kProgramVersionSize);
    return runAll(q, sql, error);
}

// Every personal and history row names an employee, whoever writes: foreign keys on
// PostgreSQL; triggers on SQLite, whose foreign keys are off unless each connection
// turns them on. Rows left without their employee by an earlier version go first, as
// deleting the employee would have taken them.
bool linkDetailsToEmployees(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    QStringList sql;
    for (const char* detail : {"SALPERS", "SALHIST"}) {
        const QString rows = quoted(detail);
        sql << QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %2.%3 = %1.%3)")
                   .arg(rows, employees, name);
        if (dialect == SqlDialect::Postgres) {
            sql << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%3) "
                                  "ON UPDATE CASCADE ON DELETE CASCADE")
                       .arg(rows, quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE")), name, employees);
            continue;
        }
        const QString refuse = QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = NEW.%2) "
                                              "BEGIN SELECT RAISE(ABORT, 'no employee of this NAME'); END")
                                   .arg(employees, name);
        sql << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW %3")
                   .arg(quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE_INSERT")), rows, refuse)
            << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW %4")
                   .arg(quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE_UPDATE")), name, rows, refuse);
    }
    if (dialect == SqlDialect::Sqlite) {
        const QString salpers = quoted("SALPERS"), salhist = quoted("SALHIST");
        sql << QStringLiteral("CREATE TRIGGER \"SALARY_RENAME_DETAILS\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                              "BEGIN UPDATE %3 SET %1 = NEW.%1 WHERE %1 = OLD.%1; "
                              "UPDATE %4 SET %1 = NEW.%1 WHERE %1 = OLD.%1; END")
                   .arg(name, employees, salpers, salhist)
            << QStringLiteral("CREATE TRIGGER \"SALARY_DELETE_DETAILS\" AFTER DELETE ON %1 FOR EACH ROW "
                              "BEGIN DELETE FROM %2 WHERE %3 = OLD.%3; DELETE FROM %4 WHERE %3 = OLD.%3; END")
                   .arg(employees, salpers, name, salhist);
    }
    return runAll(q, sql, error);
}


// On PostgreSQL the server keeps the update right: its holders are the members of a
// role of the store's own, named after the database and schema (roles are shared by
// every database of a server). Only that role writes the entered columns; every user
// of the store reads, and writes the computed results. The right is granted and
// revoked through functions that run as the store's owner, and check the caller and
// the last holder themselves. On SQLite the file's permissions are the boundary.
bool keepTheRightOnTheServer(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    if (dialect != SqlDialect::Postgres)
        return true;
    const QString tables = QStringLiteral("\"SALARY\", \"SALPERS\", \"SALHIST\"");
    const QString body = QStringLiteral(R"(
DO $salary$
DECLARE
    holders text := current_database() ||
        CASE WHEN current_schema() = 'public' THEN '' ELSE '_' || current_schema() END || '_salary_update';
    store text := quote_ident(current_schema());
    holder text;
BEGIN
    IF octet_length(holders) > 63 THEN
        RAISE EXCEPTION 'the role name % is longer than PostgreSQL allows', holders;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = holders) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', holders);
    END IF;
    EXECUTE format('GRANT %I TO %I', holders, session_user);
    -- Holders from before, where they are database users by the same name.
    FOR holder IN SELECT a."USER_NAME" FROM "SALARY_ACCESS" a JOIN pg_roles r ON r.rolname = a."USER_NAME" LOOP
        EXECUTE format('GRANT %I TO %I', holders, holder);
    END LOOP;
    EXECUTE format('CREATE FUNCTION salary_update_role() RETURNS text LANGUAGE sql IMMUTABLE AS %L',
                   'SELECT ' || quote_literal(holders));
    EXECUTE format('GRANT USAGE ON SCHEMA %s TO PUBLIC', store);
    REVOKE ALL ON @TABLES@, "SALARY_ACCESS", "SALARY_COUNT", "SALARY_SCHEMA_VERSION" FROM PUBLIC;
    GRANT SELECT ON @TABLES@, "SALARY_ACCESS", "SALARY_COUNT", "SALARY_SCHEMA_VERSION" TO PUBLIC;
    GRANT UPDATE (@SALARY_RESULTS@) ON "SALARY" TO PUBLIC;
    GRANT UPDATE (@HISTORY_RESULTS@) ON "SALHIST" TO PUBLIC;
    EXECUTE format('GRANT INSERT, UPDATE, DELETE ON @TABLES@ TO %I', holders);
    EXECUTE format('GRANT UPDATE ON "SALARY_COUNT" TO %I', holders);
    EXECUTE format('GRANT USAGE ON SEQUENCE %s TO %I', pg_get_serial_sequence('"SALHIST"', 'ROW_ID'), holders);

    EXECUTE format($f$
CREATE FUNCTION salary_grant_update(grantee text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$s, pg_temp AS $body$
BEGIN
    IF NOT pg_has_role(session_user, %2$L, 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change it; %% does not.', session_user;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = grantee) THEN
        RAISE EXCEPTION 'The database has no user %%.', grantee;
    END IF;
    EXECUTE format('GRANT %%I TO %%I', %2$L, grantee);
END $body$$f$, store, holders);

    EXECUTE format($f$
CREATE FUNCTION salary_revoke_update(grantee text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$s, pg_temp AS $body$
BEGIN
    -- One change of the holders at a time: two holders revoking each other at once
    -- must not leave none.
    PERFORM pg_advisory_xact_lock(hashtext(%2$L));
    IF NOT pg_has_role(session_user, %2$L, 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change it; %% does not.', session_user;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                   JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = %2$L AND u.rolname = grantee) THEN
        RAISE EXCEPTION '%% does not have the update right.', grantee;
    END IF;
    IF (SELECT count(*) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid WHERE g.rolname = %2$L) <= 1 THEN
        RAISE EXCEPTION 'At least one user must hold the update right.';
    END IF;
    EXECUTE format('REVOKE %%I FROM %%I', %2$L, grantee);
END $body$$f$, store, holders);
END $salary$)");
    QString sql = body;
    sql.replace(QStringLiteral("@TABLES@"), tables)
        .replace(QStringLiteral("@SALARY_RESULTS@"), quotedList(kSalaryResultColumns))
        .replace(QStringLiteral("@HISTORY_RESULTS@"), quotedList(kHistoryResultColumns));
    return runAll(q, {sql}, error);
}

bool keepChangeLog(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    QString schema;
    if (dialect == SqlDialect::Postgres) {
        schema = storeSchema(q, error);
        if (schema.isEmpty())
            return false;
    }
    return runAll(q, changeLogSchemaSql(dialect, schema, layout), error);
}

// On PostgreSQL the employee count moves once per statement, by the rows of its
// transition table: a counter row updated once per inserted row leaves a dead version
// per row that every later update of it must pass, so a large insert grew with the
// square of its rows. SQLite updates the row in place, so its row triggers stay.
bool countEmployeesPerStatement(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), employees = quoted("SALARY");
    QStringList sql{QStringLiteral("UPDATE %1 SET %2 = (SELECT COUNT(*) FROM %3)").arg(count, n, employees)};
    if (dialect == SqlDialect::Postgres)
        sql << QStringLiteral("DROP TRIGGER \"SALARY_COUNT_CHANGE\" ON %1").arg(employees)
            << QStringLiteral("DROP FUNCTION salary_count_employees()")
            << QStringLiteral("CREATE FUNCTION salary_count_employees() RETURNS trigger LANGUAGE plpgsql AS $$ "
                              "DECLARE moved bigint; BEGIN "
                              "IF TG_OP = 'INSERT' THEN SELECT COUNT(*) INTO moved FROM salary_added; "
                              "ELSE SELECT -COUNT(*) INTO moved FROM salary_removed; END IF; "
                              "IF moved <> 0 THEN UPDATE %1 SET %2 = %2 + moved; END IF; "
                              "RETURN NULL; END $$")
                   .arg(count, n)
            << QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON %1 "
                              "REFERENCING NEW TABLE AS salary_added FOR EACH STATEMENT "
                              "EXECUTE FUNCTION salary_count_employees()")
                   .arg(employees)
            << QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_DELETE\" AFTER DELETE ON %1 "
                              "REFERENCING OLD TABLE AS salary_removed FOR EACH STATEMENT "
                              "EXECUTE FUNCTION salary_count_employees()")
                   .arg(employees);
    return runAll(q, sql, error);
}

// On PostgreSQL every statement that changes an employee's rows tells the programs
// listening, so that a window shows what another desktop stored without polling.
// The notice names only the table: nothing personal leaves the server this way, and
// the listener reads what it shows itself. Notices stay within their database, so the
// channel is named after the store's schema; a schema whose name could not stand in
// a channel name as it is (too long, or outside lower-case letters, digits and _)
// gives its digest instead. The program asks salary_change_channel() for the name.
bool noticeChanges(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    if (dialect != SqlDialect::Postgres)
        return true;
    QStringList sql{QStringLiteral(R"(
DO $salary$
DECLARE
    store text := current_schema();
    channel text := 'salary_changes' || CASE
        WHEN store = 'public' THEN ''
        WHEN store COLLATE "C" ~ '^[a-z0-9_]{1,40}$' THEN '_' || store
        ELSE '_' || md5(store) END;
BEGIN
    EXECUTE format('CREATE FUNCTION salary_change_channel() RETURNS text LANGUAGE sql IMMUTABLE AS %L',
                   'SELECT ' || quote_literal(channel));
    EXECUTE format('CREATE FUNCTION salary_notice_change() RETURNS trigger LANGUAGE plpgsql AS %L',
                   format('BEGIN PERFORM pg_notify(%L, TG_TABLE_NAME); RETURN NULL; END', channel));
END $salary$)")};
    for (const char* t : {"SALARY", "SALPERS", "SALHIST"})
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                              "FOR EACH STATEMENT EXECUTE FUNCTION salary_notice_change()")
                   .arg(quoted(QLatin1String(t) + QStringLiteral("_NOTICE")), quoted(t));
    return runAll(q, sql, error);
}

constexpr std::array kSteps{
    UpgradeStep{"mark the store as this program's and keep the program versions", stampStore},
    UpgradeStep{"let no personal or history row be without its employee", linkDetailsToEmployees},
    UpgradeStep{"let the database server keep the update right", keepTheRightOnTheServer},
    UpgradeStep{"keep a version of each employee's inputs", versionEmployees},
    UpgradeStep{"keep a change log of every change, written by triggers", keepChangeLog},
    UpgradeStep{"count the employees once per statement", countEmployeesPerStatement},
    UpgradeStep{"tell listening programs of every change", noticeChanges},
    UpgradeStep{"keep a version of the name order", keepNameOrderVersion},
    UpgradeStep{"index the names for finding them in any letter case", indexNamesForFind},
    UpgradeStep{"keep what each employee's results were computed from", keepResultsBasis},
    UpgradeStep{"keep the place the store was made for, so that a copy takes a role of its own",
                [](QSqlQuery& q, SqlDialect dialect, int, QString* error) { return keepStorePlace(q, dialect, error); }},
    UpgradeStep{"name the store's tables with their schema in every function, and keep the right's functions "
                "for its holders",
                nameTablesWithTheirSchema},
    UpgradeStep{"refuse TRUNCATE of the employees' tables, and list the triggers to find one changed",
                refuseTruncateAndListTriggers},
    UpgradeStep{"let personal values be a right of their own, read by all until a holder restricts them",
                keepPersonalValuesApart},
    UpgradeStep{"seal the change log a batch at a time", sealInBatches},
    UpgradeStep{"keep a digest of the entered values, so that a change behind the log's back is found",
                keepValueDigests},
    UpgradeStep{"make the views for analysts and comment every table and column", makeAnalystViews},
    UpgradeStep{"keep a pay schedule of what each grade and step pays, changed by the holders and logged",
                keepPaySchedule},
};

// The steps with those a test added after them; empty while no test adds one.
std::vector<UpgradeStep>& stepsWithTestOnes() {
    static std::vector<UpgradeStep> steps;
    return steps;
}

}  // namespace

std::span<const UpgradeStep> upgradeSteps() {
    const auto& extended = stepsWithTestOnes();
    return extended.empty() ? std::span<const UpgradeStep>(kSteps) : std::span<const UpgradeStep>(extended);
}

void appendStepForTests(const UpgradeStep& step) {
    auto& steps = stepsWithTestOnes();
    if (steps.empty())
        steps.assign(kSteps.begin(), kSteps.end());
    steps.push_back(step);
}

void addFieldForTests(TableId table, FieldDef field) {
    field.since = currentSchemaVersion() + 1;
    appendFieldForTests(table, field);
    appendStepForTests({"add the fields of this layout", addFieldsOfLayout});
}

}  // namespace salary::model
