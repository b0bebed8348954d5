#include "schema_check.h"

#include "change_log_sql.h"
#include "pay_schedule_store.h"
#include "schema.h"
#include "sql_names.h"
#include "sql_query.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <optional>

namespace salary::model {
namespace {

using Columns = QList<QPair<QString, QString>>;  // name and type, in table order

// The type as the catalogue shows it: SQLite keeps the declared text, PostgreSQL
// its own spelling.
QString catalogueType(SqlDialect dialect, const FieldDef& field) {
    if (dialect == SqlDialect::Sqlite)
        return columnType(dialect, field);
    switch (field.type) {
    case FieldType::Alpha: return QStringLiteral("character varying(%1)").arg(field.size);
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Logical: return QStringLiteral("smallint");
    case FieldType::Number:
    case FieldType::Money: return QStringLiteral("double precision");
    case FieldType::Bcd: return QStringLiteral("numeric(32,%1)").arg(kBcdDecimals);
    }
    return {};
}

Columns expectedColumns(SqlDialect dialect, const TableDef& table) {
    Columns columns;
    if (table.manyPerEmployee)
        columns << qMakePair(QString::fromLatin1(kRowIdColumn),
                             dialect == SqlDialect::Sqlite ? QStringLiteral("INTEGER") : QStringLiteral("bigint"));
    for (const FieldDef& f : table.fields)
        columns << qMakePair(QString::fromLatin1(f.name), catalogueType(dialect, f));
    if (!table.linkedToMaster) {
        const QString integer = dialect == SqlDialect::Sqlite ? QStringLiteral("INTEGER") : QStringLiteral("bigint");
        columns << qMakePair(QString::fromLatin1(kRowVersionColumn), integer)
                << qMakePair(QString::fromLatin1(kResultsVersionColumn), integer)
                << qMakePair(QString::fromLatin1(kResultsForColumn),
                             dialect == SqlDialect::Sqlite ? QStringLiteral("TEXT") : QStringLiteral("text"));
    }
    return columns;
}

Columns accessColumns(SqlDialect dialect) {
    const QString type = dialect == SqlDialect::Sqlite ? QStringLiteral("VARCHAR(%1)") : QStringLiteral("character varying(%1)");
    return {qMakePair(QString::fromLatin1(kAccessUserColumn), type.arg(kAccessUserSize))};
}

// The log's columns: a column gone would fail the triggers' writes and the seals only
// later, at the first change.
Columns logColumns(SqlDialect dialect) {
    const bool sqlite = dialect == SqlDialect::Sqlite;
    const QString text = sqlite ? QStringLiteral("TEXT") : QStringLiteral("text");
    Columns columns;
    for (const char* c : kChangeLogColumns)
        columns << qMakePair(QString::fromLatin1(c), text);
    columns.first().second = sqlite ? QStringLiteral("INTEGER") : QStringLiteral("bigint");
    columns << qMakePair(QString::fromLatin1(kSealColumn), text);
    return columns;
}

std::optional<Columns> storedColumns(const QSqlDatabase& db, SqlDialect dialect, const QString& table,
                                     QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql =
        dialect == SqlDialect::Sqlite
            ? QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid")
            : QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a"
                             " JOIN pg_class c ON c.oid = a.attrelid"
                             " JOIN pg_namespace n ON n.oid = c.relnamespace"
                             " WHERE n.nspname = current_schema() AND c.relname = ?"
                             " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    if (!run(q, sql, {table}, error))
        return std::nullopt;
    Columns columns;
    while (q.next())
        columns << qMakePair(q.value(0).toString(), q.value(1).toString());
    return columns;
}

bool compare(const QString& table, const Columns& expected, const Columns& stored, QString* error) {
    const auto named = [](const Columns& columns, const QString& name) {
        return std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.first == name; });
    };
    QStringList problems;
    if (stored.isEmpty())
        problems << QStringLiteral("the table %1 is missing").arg(table);
    else {
        for (const auto& [name, type] : expected) {
            const auto it = named(stored, name);
            if (it == stored.end())
                problems << QStringLiteral("the table %1 has no column %2").arg(table, name);
            else if (it->second.compare(type, Qt::CaseInsensitive) != 0)
                problems << QStringLiteral("the column %1 of %2 is of type %3, not %4").arg(name, table, it->second, type);
        }
        for (const auto& [name, type] : stored)
            if (named(expected, name) == expected.end())
                problems << QStringLiteral("the table %1 has a column %2 that this program does not know").arg(table, name);
    }
    if (problems.isEmpty())
        return true;
    *error = QStringLiteral("its tables were changed outside this program: %1.").arg(problems.join(QStringLiteral("; ")));
    return false;
}

}  // namespace

bool checkColumns(const QSqlDatabase& db, SqlDialect dialect, QString* error) {
    QList<QPair<QString, Columns>> expected;
    for (const TableDef& t : tables())
        expected << qMakePair(QString::fromLatin1(t.name), expectedColumns(dialect, t));
    expected << qMakePair(QString::fromLatin1(kAccessTable), accessColumns(dialect))
             << qMakePair(QString::fromLatin1(kChangeLogTable), logColumns(dialect))
             << qMakePair(QString::fromLatin1(kPayScheduleTable), payScheduleColumns(dialect));
    for (const auto& [table, columns] : expected) {
        const auto stored = storedColumns(db, dialect, table, error);
        if (!stored || !compare(table, columns, *stored, error))
            return false;
    }
    return true;
}

}  // namespace salary::model
