/*
 * Builds the SQL of SQLite's change log as text and leaves running it to the caller. schemaSql
 * puts the parts in the order they must run: log and index, context table, triggers on the data
 * and access tables, guards, masked view. The triggers take the writer's name, source and bulk
 * mark from the context table and share the column list of insertColumns.
 */
#include "sqlite_change_log_sql.h"

#include "model/change_log_sql.h"
#include "model/personal_values.h"
#include "model/sql_names.h"

namespace salary::model {
namespace {

QString log() { return quoted(kChangeLogTable); }
QString context() { return quoted(kChangeContextTable); }

// The columns every trigger fills; ENTRY_ID and SEAL come later.
const QString& insertColumns() {
    // The value lists in the statements below follow this order of ten columns, so a change here
    // must be made in each of them.
    static const QString columns = QStringLiteral(
        "(\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"TABLE_NAME\", \"EMPLOYEE\", \"ROW_KEY\", \"FIELD\", \"ACTION\", "
        "\"OLD_VALUE\", \"NEW_VALUE\")");
    return columns;
}

QString maskedViewSql(const QString& hidden, const QString& reveal) {
    return maskedChangeLogViewSql(
        [](const char* column) {
            QStringList paths;
            // For a field X the path is '$.X'. json_remove ignores a path that is not there, so
            // one list of personal fields fits the entries of all the tables.
            for (const QString& f : personalFieldNames())
                paths << QStringLiteral("'$.%1'").arg(f);
            return QStringLiteral("json_remove(%1, %2)").arg(quoted(column), paths.join(QStringLiteral(", ")));
        },
        hidden, reveal);
}

// --- SQLite: one trigger per table and change, reading the context row.

const QString kSqliteNow = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");

QString sqliteWho() { return QStringLiteral("COALESCE((SELECT \"OS_USER\" FROM %1 LIMIT 1), 'unknown')").arg(context()); }
QString sqliteSource() { return QStringLiteral("COALESCE((SELECT \"SOURCE\" FROM %1 LIMIT 1), 'unknown')").arg(context()); }
// An empty context table counts as not bulk, so a writer that set no context is still logged.
QString sqliteNotBulk() { return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE \"BULK\" = 1)").arg(context()); }

// For row NEW and fields A and B this gives json_object('A', NEW."A", 'B', NEW."B"). The names go
// into the literals unescaped, so a field name must hold no single quote.
QString sqliteRowJson(const QString& row, const QStringList& fields) {
    QStringList pairs;
    for (const QString& f : fields)
        pairs << QStringLiteral("'%1', %2.%3").arg(f, row, quoted(f));
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

// These must match the names that sqliteTableTriggers gives: a trigger missed by the drop would
// make the new CREATE TRIGGER fail, as its name is taken.
const QStringList kSqliteLogTriggerSuffixes{QStringLiteral("_LOG_INSERT"), QStringLiteral("_LOG_DELETE"),
                                      QStringLiteral("_LOG_UPDATE")};

QStringList sqliteTableTriggers(const TableDef& t, int layout) {
    const QString name = QString::fromLatin1(t.name);
    const QStringList fields = loggedFields(t, layout);
    const auto key = [&](const QString& row) {
        return row + QLatin1Char('.') + quoted(t.manyPerEmployee ? kRowIdColumn : "NAME");
    };
    const auto rowEntry = [&](const QString& change, const QString& row, bool inserted) {
        const QString values = sqliteRowJson(row, fields);
        // The first arg call fills the nine lowest placeholders, %1 to %9, the second %10 to %15.
        // The % signs in kSqliteNow stand before letters, not digits, so the second call passes
        // over them.
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN INSERT INTO %5 %6 VALUES "
                              "(%7, %8, %9, '%10', %11.\"NAME\", %12, NULL, '%13', %14, %15); END")
            .arg(quoted(name + QStringLiteral("_LOG_") + change.toUpper()), change.toUpper(), quoted(name),
                 sqliteNotBulk(), log(), insertColumns(), kSqliteNow, sqliteWho(), sqliteSource())
            .arg(name, row, key(row), change.toLower(), inserted ? QStringLiteral("NULL") : values,
                 inserted ? values : QStringLiteral("NULL"));
    };
    // UPDATE OF fires when a column is named in SET, changed or not, so the trigger compares old
    // and new for each field and writes one entry per difference. IS NOT treats NULL as a value:
    // NULL to 5 is logged, NULL to NULL is not.
    QStringList pairs, columns;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // p is the field's position; the trigger sorts by it because UNION ALL promises no order.
        pairs << QStringLiteral("SELECT '%1' AS f, OLD.%2 AS o, NEW.%2 AS n, %3 AS p")
                     .arg(fields[i], quoted(fields[i]))
                     .arg(i);
        columns << quoted(fields[i]);
    }
    // UPDATE OF: a batch that writes only computed fields does not run the trigger at all.
    const QString update =
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN INSERT INTO %5 %6 "
                       "SELECT %7, %8, %9, '%10', NEW.\"NAME\", %11, f, 'update', o, n FROM (%12) "
                       "WHERE o IS NOT n ORDER BY p; END")
            .arg(quoted(name + QStringLiteral("_LOG_UPDATE")), columns.join(QStringLiteral(", ")), quoted(name),
                 sqliteNotBulk(), log(), insertColumns(), kSqliteNow, sqliteWho(), sqliteSource())
            .arg(name, key(QStringLiteral("NEW")), pairs.join(QStringLiteral(" UNION ALL ")));
    return {rowEntry(QStringLiteral("insert"), QStringLiteral("NEW"), true),
            rowEntry(QStringLiteral("delete"), QStringLiteral("OLD"), false), update};
}

// These triggers have no WHEN condition, so changes of access are logged even while a bulk writer
// works. The user goes into ROW_KEY, and EMPLOYEE stays NULL.
QStringList sqliteAccessTriggers() {
    const QString access = quoted(kAccessTable), user = quoted(kAccessUserColumn);
    const auto entry = [&](const char* trigger, const char* change, const char* action, const QString& key,
                           const QString& field, const QString& oldValue, const QString& newValue) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN INSERT INTO %4 %5 VALUES "
                              "(%6, %7, %8, '%9', NULL, %10, %11, '%12', %13, %14); END")
            .arg(quoted(trigger), QLatin1String(change), access, log(), insertColumns(), kSqliteNow,
                 sqliteWho(), sqliteSource(), QLatin1String(kAccessTable))
            .arg(key, field, QLatin1String(action), oldValue, newValue);
    };
    const QString oldUser = QStringLiteral("OLD.") + user, newUser = QStringLiteral("NEW.") + user;
    const QString none = QStringLiteral("NULL");
    return {
        entry("SALARY_ACCESS_LOG_INSERT", "INSERT", "grant", newUser, none, none, newUser),
        entry("SALARY_ACCESS_LOG_DELETE", "DELETE", "revoke", oldUser, none, oldUser, none),
        entry("SALARY_ACCESS_LOG_UPDATE", "UPDATE", "update", newUser,
              QLatin1Char('\'') + QLatin1String(kAccessUserColumn) + QLatin1Char('\''), oldUser, newUser),
    };
}

QStringList sqliteGuards() {
    QStringList unchanged;
    // IS finds NULL equal to NULL. With = a NULL column would make the guard's whole WHEN
    // condition NULL, the trigger would not fire and the update would go through.
    for (const char* c : kChangeLogColumns)
        unchanged << QStringLiteral("OLD.%1 IS NEW.%1").arg(quoted(c));
    const QString seal = quoted(kSealColumn);
    // Sealing passes once: SEAL goes from NULL to a value while the listed columns stay as they
    // were. A second seal fails because OLD's seal is no longer NULL. ABORT undoes the statement
    // and returns the text as its error.
    return {
        QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_NO_DELETE\" BEFORE DELETE ON %1 BEGIN "
                       "SELECT RAISE(ABORT, 'The change log is append-only: its entries cannot be deleted.'); END")
            .arg(log()),
        QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_SEAL_ONLY\" BEFORE UPDATE ON %1 "
                       "WHEN NOT (OLD.%2 IS NULL AND NEW.%2 IS NOT NULL AND %3) BEGIN "
                       "SELECT RAISE(ABORT, 'The change log is append-only: only an unsealed entry can be sealed.'); END")
            .arg(log(), seal, unchanged.join(QStringLiteral(" AND "))),
    };
}

// The data tables and the access table must exist before these statements run, as SQLite refuses a
// trigger on a missing table.
QStringList schemaSql(const QString& entryIdColumn, int layout) {
    QStringList sql{createChangeLogSql(entryIdColumn),
                    QStringLiteral("CREATE INDEX \"SALARY_CHANGE_LOG_EMPLOYEE\" ON %1 (\"EMPLOYEE\", \"ENTRY_ID\")")
                        .arg(log()),
                    QStringLiteral("CREATE TABLE %1 (\"OS_USER\" TEXT, \"SOURCE\" TEXT, \"BULK\" SMALLINT NOT NULL "
                                   "DEFAULT 0)")
                        .arg(context())};
    for (const TableDef& t : tables())
        sql << sqliteTableTriggers(t, layout);
    sql << sqliteAccessTriggers() << sqliteGuards() << maskedViewSql(QString::fromLatin1(kFirstHiddenText), {});
    return sql;
}

}  // namespace

QStringList sqliteChangeLogSchemaSql(const QString& entryIdColumn, int layout) { return schemaSql(entryIdColumn, layout); }

QStringList sqliteReplaceChangeLogTriggersSql(const TableDef& t, int layout) {
    const QString name = QString::fromLatin1(t.name);
    QStringList sql;
    for (const QString& trigger : kSqliteLogTriggerSuffixes)
        sql << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(name + trigger));
    return sql << sqliteTableTriggers(t, layout);
}

QString sqliteMaskedChangeLogViewSql(const QString& reveal) {
    return maskedViewSql(QString::fromLatin1(kWithheldText), reveal);
}

QString sqliteNotBulkCondition() { return sqliteNotBulk(); }

QString sqliteDetailsUncheckedCondition() {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = 1)").arg(context(), quoted(kDetailsCheckedColumn));
}

// table gets its quotes here and must come without them. The other arguments go in as SQL, so a
// fixed action brings its own quotes, as in 'grant'. EMPLOYEE and FIELD are NULL.
QString sqliteLogEntrySql(const QString& table, const QString& rowKey, const QString& action, const QString& oldValue,
                          const QString& newValue) {
    return QStringLiteral("INSERT INTO %1 %2 VALUES (%3, %4, %5, '%6', NULL, %7, NULL, %8, %9, %10)")
        .arg(log(), insertColumns(), kSqliteNow, sqliteWho(), sqliteSource(), table, rowKey, action,
             oldValue)
        .arg(newValue);
}

// field and action take %8 and %9, which leaves oldValue and newValue to the second arg call.
QString sqliteRowEntrySql(const QString& table, const QString& rowKey, const QString& field, const QString& action,
                          const QString& oldValue, const QString& newValue) {
    return QStringLiteral("INSERT INTO %1 %2 VALUES (%3, %4, %5, '%6', NULL, %7, %8, %9, %10, %11)")
        .arg(log(), insertColumns(), kSqliteNow, sqliteWho(), sqliteSource(), table, rowKey, field, action)
        .arg(oldValue, newValue);
}

}  // namespace salary::model
