/*
 * Builds the SQL text SQLite needs for the pay schedule table: the triggers that write its
 * inserts, deletes and field changes to the change log, and the column types named for it in the
 * catalogue. Two helpers turn a row alias, NEW or OLD, into expressions for the row's key and its
 * JSON image, and SQLite evaluates these when a trigger fires, not here. The methods only return
 * text and touch no database.
 */
#include "sqlite_engine.h"

#include "sqlite_change_log_sql.h"

#include "model/pay_schedule_rows.h"
#include "model/sql_names.h"

namespace salary::model::sqlite {
namespace {

// For grade 5, step 2 and date 2024-01-01 the expression gives 5/2/2024-01-01. Joining with ||
// yields NULL as soon as one part is NULL.
QString rowKey(const QString& row) {
    return QStringLiteral("%1.\"GRADE\" || '/' || %1.\"STEP\" || '/' || %1.\"EFFECTIVE_DATE\"").arg(row);
}

// Pairs each column name with its value, so a whole row fits into one log value. A column added to
// kPayScheduleColumns appears here and also gets its own update trigger below.
QString rowJson(const QString& row) {
    QStringList pairs;
    for (const char* c : kPayScheduleColumns)
        pairs << QStringLiteral("'%1', %2.%3").arg(QLatin1String(c), row, quoted(c));
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

}  // namespace

// One trigger per field for updates: each logs its field when the value changed.
QStringList SqliteEngine::payScheduleGuardsSql(const QString&) const {
    const QString table = quoted(kPayScheduleTable), name = QLatin1String(kPayScheduleTable);
    const QString none = QStringLiteral("NULL");
    const auto trigger = [&](const QString& suffix, const QString& event, const QString& when, const QString& entry) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN %5; END")
            .arg(quoted(name + suffix), event, table, when, entry);
    };
    QStringList sql{
        trigger(QStringLiteral("_LOG_INSERT"), QStringLiteral("INSERT"), sqliteNotBulkCondition(),
                sqliteRowEntrySql(name, rowKey(QStringLiteral("NEW")), none, QStringLiteral("'insert'"), none,
                                  rowJson(QStringLiteral("NEW")))),
        trigger(QStringLiteral("_LOG_DELETE"), QStringLiteral("DELETE"), sqliteNotBulkCondition(),
                sqliteRowEntrySql(name, rowKey(QStringLiteral("OLD")), none, QStringLiteral("'delete'"),
                                  rowJson(QStringLiteral("OLD")), none)),
    };
    for (const char* c : kPayScheduleColumns) {
        const QString column = quoted(c);
        // UPDATE OF fires when a statement names the column, even if the value stays the same,
        // hence the comparison. IS NOT treats NULL as a value: a change from NULL to 5 is logged,
        // while <> would give NULL and log nothing.
        sql << trigger(QStringLiteral("_LOG_UPDATE_") + QLatin1String(c), QStringLiteral("UPDATE OF ") + column,
                       QStringLiteral("%1 AND OLD.%2 IS NOT NEW.%2").arg(sqliteNotBulkCondition(), column),
                       sqliteRowEntrySql(name, rowKey(QStringLiteral("NEW")),
                                         QLatin1Char('\'') + QLatin1String(c) + QLatin1Char('\''),
                                         QStringLiteral("'update'"), QStringLiteral("OLD.") + column,
                                         QStringLiteral("NEW.") + column));
    }
    return sql;
}

// SQLite has no statement for commenting tables or columns, so there is nothing to run.
QStringList SqliteEngine::payScheduleCommentsSql(int) const { return {}; }

QList<QPair<QString, QString>> SqliteEngine::payScheduleCatalogueColumns() const {
    return {qMakePair(QStringLiteral("GRADE"), QStringLiteral("VARCHAR(%1)").arg(kPayScheduleGradeSize)),
            qMakePair(QStringLiteral("STEP"), QStringLiteral("SMALLINT")),
            qMakePair(QStringLiteral("EFFECTIVE_DATE"), QStringLiteral("TEXT")),
            qMakePair(QStringLiteral("ANNUAL_RATE"), QStringLiteral("NUMERIC(12,2)")),
            qMakePair(QStringLiteral("WAITING_WEEKS"), QStringLiteral("SMALLINT"))};
}

}  // namespace salary::model::sqlite
