/*
 * Compares the columns the program expects with those the engine's catalogue reports. checkColumns
 * builds the expected lists from the table definitions and the engine's type names, then reads
 * each table's stored columns through one prepared query and passes both lists to compare. It
 * stops at the first table that fails, but the message names every difference found in that table.
 * Column order is not compared.
 */
#include "schema_check.h"

#include "change_log_sql.h"
#include "engine.h"
#include "pay_schedule_rows.h"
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

// Takes all of the table's current fields, not those of an earlier layout, so a store has to be
// fully upgraded before it can pass.
Columns expectedColumns(const Engine& engine, const TableDef& table) {
    Columns columns;
    if (table.manyPerEmployee)
        columns << qMakePair(QString::fromLatin1(kRowIdColumn), engine.catalogueIntegerType());
    for (const FieldDef& f : table.fields)
        columns << qMakePair(QString::fromLatin1(f.name), engine.catalogueType(f));
    // Of the three tables only SALARY is not linked to a master, so the version and
    // result-tracking columns are expected there alone.
    if (!table.linkedToMaster) {
        const QString integer = engine.catalogueIntegerType();
        columns << qMakePair(QString::fromLatin1(kRowVersionColumn), integer)
                << qMakePair(QString::fromLatin1(kResultsVersionColumn), integer)
                << qMakePair(QString::fromLatin1(kResultsForColumn), engine.catalogueTextType());
    }
    return columns;
}

Columns accessColumns(const Engine& engine) {
    // A field made up for the occasion, so that the engine names the type of a 64-character text
    // just as it does for the tables' own fields.
    const FieldDef user{kAccessUserColumn, FieldType::Alpha, kAccessUserSize};
    return {qMakePair(QString::fromLatin1(kAccessUserColumn), engine.catalogueType(user))};
}

// The log's columns: a column gone would fail the triggers' writes and the seals only
// later, at the first change.
Columns logColumns(const Engine& engine) {
    const QString text = engine.catalogueTextType();
    Columns columns;
    for (const char* c : kChangeLogColumns)
        columns << qMakePair(QString::fromLatin1(c), text);
    // Every column was added as text; the first one is the log's integer column, so
    // kChangeLogColumns must keep it in front.
    columns.first().second = engine.catalogueIntegerType();
    columns << qMakePair(QString::fromLatin1(kSealColumn), text);
    return columns;
}

// q holds the engine's storedColumnsSql, prepared.
std::optional<Columns> storedColumns(QSqlQuery& q, const QString& table, QString* error) {
    // Two outcomes must stay apart: nullopt means the query failed, with the error set by execute,
    // while an empty list means the catalogue has no columns for that table, which compare reports
    // as a missing table.
    q.bindValue(0, table);
    if (!execute(q, error))
        return std::nullopt;
    Columns columns;
    while (q.next())
        columns << qMakePair(q.value(0).toString(), q.value(1).toString());
    // Releases the result so that the same prepared query can be bound to the next table.
    q.finish();
    return columns;
}

bool compare(const QString& table, const Columns& expected, const Columns& stored, QString* error) {
    // Names must match exactly, letter case included, whereas types are compared below without
    // regard to case.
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
        // The loop above cannot see surplus columns, so this one searches the other way round.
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

bool checkColumns(const QSqlDatabase& db, const Engine& engine, QString* error) {
    QList<QPair<QString, Columns>> expected;
    for (const TableDef& t : tables())
        expected << qMakePair(QString::fromLatin1(t.name), expectedColumns(engine, t));
    expected << qMakePair(QString::fromLatin1(kAccessTable), accessColumns(engine))
             << qMakePair(QString::fromLatin1(kChangeLogTable), logColumns(engine))
             << qMakePair(QString::fromLatin1(kPayScheduleTable), engine.payScheduleCatalogueColumns());
    // Prepared once for every table.
    QSqlQuery q(db);
    // Rows are read once from first to last, so the driver need not keep them; this has to be set
    // before the query is prepared and run.
    q.setForwardOnly(true);
    if (!prepare(q, engine.storedColumnsSql(), error))
        return false;
    for (const auto& [table, columns] : expected) {
        const auto stored = storedColumns(q, table, error);
        if (!stored || !compare(table, columns, *stored, error))
            return false;
    }
    return true;
}

}  // namespace salary::model
