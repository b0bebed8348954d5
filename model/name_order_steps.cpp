/*
 * Holds two schema steps on the employees' table: one adds a version number to the employee
 * counter and has triggers raise it, the other builds the index for finding names. Each makes a
 * list of SQL statements for the store's dialect and runs it in order. Both create objects under
 * fixed names without checking for them first, so neither can be repeated on a store that already
 * has them.
 */
#include "name_order_steps.h"

#include "sql_names.h"
#include "sql_query.h"

namespace salary::model {

// Once per statement, in the counter's own UPDATE.
QStringList pgCountFunctionsSql(const PgTables& t) {
    const QString count = t(kCountTable), n = quoted(kCountColumn);
    const QString raise = QStringLiteral("%1 = %1 + 1").arg(quoted(kNameOrderColumn));
    // salary_added and salary_removed must be the transition table names in the triggers that call
    // this function. Deleting 3 of 10 employees gives moved = -3, so the count becomes 7 and the
    // version rises by one. A statement that touches no row leaves both alone.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION salary_count_employees() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "DECLARE moved bigint; BEGIN "
                           "IF TG_OP = 'INSERT' THEN SELECT COUNT(*) INTO moved FROM salary_added; "
                           "ELSE SELECT -COUNT(*) INTO moved FROM salary_removed; END IF; "
                           "IF moved <> 0 THEN UPDATE %1 SET %2 = %2 + moved, %3; END IF; "
                           "RETURN NULL; END $$")
                .arg(count, n, raise),
            QStringLiteral("CREATE FUNCTION salary_name_order_moved() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "BEGIN UPDATE %1 SET %2; RETURN NULL; END $$")
                .arg(count, raise)};
}

bool keepNameOrderVersion(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), order = quoted(kNameOrderColumn);
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    const QString raise = QStringLiteral("%1 = %1 + 1").arg(order);
    // The default fills the counter row that already exists, which NOT NULL would otherwise
    // forbid.
    QStringList sql{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BIGINT NOT NULL DEFAULT 0").arg(count, order)};
    // SQLite triggers run once per row, so inserting 5 employees raises the version by 5, where
    // PostgreSQL raises it by 1. Either will do, since a reader only needs to see that it changed.
    // IS NOT compares nulls as values, and an update that writes the same name again raises
    // nothing.
    if (dialect == SqlDialect::Sqlite) {
        // The counter row is written once per row either way: one UPDATE for both.
        sql << QStringLiteral("DROP TRIGGER \"SALARY_COUNT_INSERT\"") << QStringLiteral("DROP TRIGGER \"SALARY_COUNT_DELETE\"")
            << QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON %1 BEGIN "
                              "UPDATE %2 SET %3 = %3 + 1, %4; END")
                   .arg(employees, count, n, raise)
            << QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_DELETE\" AFTER DELETE ON %1 BEGIN "
                              "UPDATE %2 SET %3 = %3 - 1, %4; END")
                   .arg(employees, count, n, raise)
            << QStringLiteral("CREATE TRIGGER \"SALARY_NAME_ORDER\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                              "WHEN OLD.%1 IS NOT NEW.%1 BEGIN UPDATE %3 SET %4; END")
                   .arg(name, employees, count, raise);
        return runAll(q, sql, error);
    }
    // CREATE OR REPLACE keeps the function's identity, so triggers already bound to
    // salary_count_employees() run the new body without being made again.
    sql << pgCountFunctionsSql(PgTables())
        << QStringLiteral("CREATE TRIGGER \"SALARY_NAME_ORDER\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                          "WHEN (OLD.%1 IS DISTINCT FROM NEW.%1) EXECUTE FUNCTION salary_name_order_moved()")
               .arg(name, employees);
    return runAll(q, sql, error);
}

// A query can use this index only if it compares the same expression. In PostgreSQL,
// text_pattern_ops orders by character codes instead of the locale's rules, which keeps names with
// a common prefix together.
bool indexNamesForFind(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    // The name itself second: hits of the same name in any case come in NAME order.
    const QString key = dialect == SqlDialect::Sqlite ? QStringLiteral("\"NAME\" COLLATE NOCASE, \"NAME\"")
                                                      : QStringLiteral("lower(\"NAME\") text_pattern_ops, \"NAME\"");
    return runAll(q, {QStringLiteral("CREATE INDEX %1 ON \"SALARY\" (%2)").arg(quoted(kFindIndex), key)}, error);
}

}  // namespace salary::model
