/*
 * Builds the statements that guard the pay schedule table: a trigger function that logs its
 * changes, the triggers around it, and the privileges. The log statements themselves come from
 * shared helpers; this code supplies the row's key and the old and new values. It also states the
 * column types the table has in PostgreSQL's catalogue. Nothing is run here.
 */
#include "postgres_engine.h"

#include "pg_table_names.h"
#include "postgres_change_log_sql.h"
#include "store_identity.h"

#include "model/pay_schedule_rows.h"
#include "model/sql_names.h"

namespace salary::model::postgres {
namespace {

// Gives the SQL for one column of OLD or NEW as text. The date is formatted explicitly because a
// plain cast would follow the session's DateStyle.
QString text(const char* column, const QString& row) {
    const QString value = row + QLatin1Char('.') + quoted(column);
    return QLatin1String(column) == QLatin1String("EFFECTIVE_DATE") ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(value)
                                                                    : value + QStringLiteral("::text");
}

}  // namespace

QStringList PostgresEngine::payScheduleGuardsSql(const QString& schema) const {
    const PgTables t(schema);
    const QString table = quoted(kPayScheduleTable), name = QLatin1String(kPayScheduleTable);
    const QString none = QStringLiteral("NULL");
    QStringList updates;
    // One test per column, so an update of two columns logs two changes and one that alters
    // nothing logs none. IS DISTINCT FROM treats NULL as a value: NULL to 5 is logged, NULL to
    // NULL is not.
    for (const char* c : kPayScheduleColumns)
        updates << QStringLiteral("IF OLD.%1 IS DISTINCT FROM NEW.%1 THEN %2 END IF;")
                       .arg(quoted(c), pgRowEntrySql(t, name, QStringLiteral("k"),
                                                     QLatin1Char('\'') + QLatin1String(c) + QLatin1Char('\''),
                                                     QStringLiteral("'update'"), text(c, QStringLiteral("OLD")),
                                                     text(c, QStringLiteral("NEW"))));
    // The key reads like A/3/2024-01-01. For an update it is taken from NEW, so a changed key is
    // logged under its new value. Inserts and deletes log the whole row as JSON and name no
    // column.
    const QString function =
        QStringLiteral("CREATE FUNCTION salary_log_schedule_change() RETURNS trigger %1 AS $$ "
                       "DECLARE r record; k text; BEGIN "
                       "IF %2 THEN RETURN NULL; END IF; %3 "
                       "IF TG_OP = 'DELETE' THEN r := OLD; ELSE r := NEW; END IF; "
                       "k := r.\"GRADE\" || '/' || r.\"STEP\" || '/' || to_char(r.\"EFFECTIVE_DATE\", 'YYYY-MM-DD'); "
                       "IF TG_OP = 'INSERT' THEN %4 "
                       "ELSIF TG_OP = 'DELETE' THEN %5 "
                       "ELSE %6 END IF; RETURN NULL; END $$")
            .arg(pgOwnersRights(schema), pgInBulkCondition(t), pgRefuseCopySql(),
                 pgRowEntrySql(t, name, QStringLiteral("k"), none, QStringLiteral("'insert'"), none,
                               QStringLiteral("to_jsonb(NEW)::text")),
                 pgRowEntrySql(t, name, QStringLiteral("k"), none, QStringLiteral("'delete'"),
                               QStringLiteral("to_jsonb(OLD)::text"), none),
                 updates.join(QLatin1Char(' ')));
    // The function precedes its trigger. TRUNCATE fires no row triggers and so needs one of its
    // own. REVOKE ALL must run before the grants, or it would undo the public SELECT. The role's
    // name is known only in the database, hence the DO block.
    return {
        function,
        QStringLiteral("REVOKE EXECUTE ON FUNCTION salary_log_schedule_change() FROM PUBLIC"),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE ON %2 FOR EACH ROW "
                       "EXECUTE FUNCTION salary_log_schedule_change()")
            .arg(quoted(name + QStringLiteral("_LOG_CHANGE")), table),
        QStringLiteral("CREATE TRIGGER \"LOCK_CHANGE_LOG\" BEFORE INSERT OR DELETE OR UPDATE ON %1 "
                       "FOR EACH STATEMENT EXECUTE FUNCTION salary_lock_change_log()")
            .arg(table),
        QStringLiteral("CREATE TRIGGER %1 BEFORE TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION salary_refuse_truncate()")
            .arg(quoted(name + QStringLiteral("_NO_TRUNCATE")), table),
        QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(table),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(table),
        QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT INSERT, UPDATE, DELETE ON %1 TO %I', salary_update_role()); END $$")
            .arg(table),
    };
}

// Types are spelled as PostgreSQL's catalogue prints them, "character varying" and not VARCHAR,
// since a comparison with the catalogue is one of texts.
QList<QPair<QString, QString>> PostgresEngine::payScheduleCatalogueColumns() const {
    return {qMakePair(QStringLiteral("GRADE"), QStringLiteral("character varying(%1)").arg(kPayScheduleGradeSize)),
            qMakePair(QStringLiteral("STEP"), QStringLiteral("smallint")),
            qMakePair(QStringLiteral("EFFECTIVE_DATE"), QStringLiteral("date")),
            qMakePair(QStringLiteral("ANNUAL_RATE"), QStringLiteral("numeric(12,2)")),
            qMakePair(QStringLiteral("WAITING_WEEKS"), QStringLiteral("smallint"))};
}

}  // namespace salary::model::postgres
