/*
 * Adds two columns to SALARY that tell what an employee's stored results were computed from, and
 * triggers that set the version column to NULL when a result is updated outside a bulk write. Each
 * engine has its own list of statements, run on the caller's query. The bulk condition built into
 * the triggers is what lets a batch write results and keep their basis.
 */
#include "results_basis_steps.h"

#include "change_log_sql.h"
#include "postgres/postgres_change_log_sql.h"
#include "sqlite/sqlite_change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"

namespace salary::model {
namespace {

QStringList sqliteSteps() {
    const QString employees = quoted("SALARY"), name = quoted("NAME"), basis = quoted(kResultsVersionColumn);
    // Both tables have a NAME, so this one statement serves the SALARY and the SALHIST trigger.
    // The last condition skips an employee already forgotten: of ten history rows written for one
    // employee, only the first changes SALARY.
    const QString forget = QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = NEW.%3 AND %2 IS NOT NULL;")
                               .arg(employees, basis, name);
    // A SQLite trigger cannot assign to NEW, so the SALARY trigger too runs after the write and
    // updates the row a second time.
    return {
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(employees, basis),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(employees, quoted(kResultsForColumn)),
        QStringLiteral("CREATE TRIGGER \"SALARY_RESULTS_WRITTEN\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                       "WHEN NEW.%3 IS NOT NULL AND %4 BEGIN %5 END")
            .arg(quotedList(kSalaryResultColumns), employees, basis, sqliteNotBulkCondition(), forget),
        QStringLiteral("CREATE TRIGGER \"SALHIST_RESULTS_WRITTEN\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                       "WHEN %3 BEGIN %4 END")
            .arg(quotedList(kHistoryResultColumns), quoted("SALHIST"), sqliteNotBulkCondition(), forget),
    };
}

}  // namespace

// postgresSteps takes these by position: the SALARY function first, the history's second. The
// first runs before the row is stored and so just changes NEW. The second reads salhist_written,
// the name its trigger must give to the table of new rows; its returned NULL is ignored, as after
// any statement.
QStringList pgResultsWrittenFunctionsSql(const QString& schema, const PgTables& t) {
    const QString definer = pgOwnersRights(schema), basis = quoted(kResultsVersionColumn);
    return {QStringLiteral("CREATE FUNCTION salary_results_written() RETURNS trigger %1 AS $$ BEGIN "
                           "IF NOT %2 THEN NEW.%3 := NULL; END IF; RETURN NEW; END $$")
                .arg(definer, pgInBulkCondition(t), basis),
            QStringLiteral("CREATE FUNCTION salary_history_results_written() RETURNS trigger %1 AS $$ BEGIN "
                           "IF NOT %2 THEN UPDATE %3 SET %4 = NULL WHERE %4 IS NOT NULL AND %5 IN "
                           "(SELECT %5 FROM salhist_written); END IF; RETURN NULL; END $$")
                .arg(definer, pgInBulkCondition(t), t("SALARY"), basis, quoted("NAME"))};
}

namespace {

// The history's trigger runs once per statement: a recompute writes a million rows.
// Its function runs with the owner's rights, as the log's do, since it writes a column
// of SALARY that the user writing history may not.
bool postgresSteps(QSqlQuery& q, QString* error) {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const QString employees = quoted("SALARY"), basis = quoted(kResultsVersionColumn);
    const QStringList functions = pgResultsWrittenFunctionsSql(schema, PgTables());
    // The columns come before the grant and triggers that name them, and each function before its
    // trigger. The WHEN clause spares an update that sets the version itself: a result written
    // with the version left at 7 clears it, while one that moves it from 7 to 8 keeps 8.
    return runAll(
        q,
        {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BIGINT").arg(employees, basis),
         QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(employees, quoted(kResultsForColumn)),
         QStringLiteral("GRANT UPDATE (%1, %2) ON %3 TO PUBLIC").arg(basis, quoted(kResultsForColumn), employees),
         pgRowChangeFunctionSql(schema),
         functions[0],
         QStringLiteral("CREATE TRIGGER \"SALARY_RESULTS_WRITTEN\" BEFORE UPDATE OF %1 ON %2 FOR EACH ROW "
                        "WHEN (NEW.%3 IS NOT NULL AND NEW.%3 IS NOT DISTINCT FROM OLD.%3) "
                        "EXECUTE FUNCTION salary_results_written()")
             .arg(quotedList(kSalaryResultColumns), employees, basis),
         functions[1],
         QStringLiteral("CREATE TRIGGER \"SALHIST_RESULTS_WRITTEN\" AFTER UPDATE ON %1 "
                        "REFERENCING NEW TABLE AS salhist_written FOR EACH STATEMENT "
                        "EXECUTE FUNCTION salary_history_results_written()")
             .arg(quoted("SALHIST"))},
        error);
}

}  // namespace

// The layout has no name here because neither engine's steps depend on it.
bool keepResultsBasis(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    return dialect == SqlDialect::Sqlite ? runAll(q, sqliteSteps(), error) : postgresSteps(q, error);
}

}  // namespace salary::model
