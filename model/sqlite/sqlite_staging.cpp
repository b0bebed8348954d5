/*
 * Fills staging tables with many rows quickly and supplies the SQLite wording for temporary
 * tables, indexes and comparisons. Rows are held column by column; sendStagedRows takes the raw
 * handle behind the Qt connection and hands each table to an inserter that binds them into
 * multi-row INSERT statements. It opens and ends a transaction itself unless the caller says one
 * is running, in which case undoing a failure is the caller's task.
 */
#include "sqlite_engine.h"

#include "model/sql_query.h"
#include "sqlite_handle.h"
#include "model/staged_rows.h"

#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

namespace salary::model::sqlite {
namespace {

// An insert of `rows` rows at once: a step costs SQLite about what the row it inserts
// does, so a statement carries many rows (a hundred at a time take half the time of
// one at a time).
sqlite3_stmt* prepareInsert(sqlite3* handle, const StagedRows& staged, std::size_t rows) {
    // For two columns and three rows the VALUES part becomes (?,?),(?,?),(?,?), so the markers run
    // row by row.
    const QString row = QLatin1Char('(') + QStringList(staged.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                               .arg(staged.table, staged.columns.join(QStringLiteral(", ")),
                                    QStringList(static_cast<qsizetype>(rows), row).join(QLatin1Char(',')))
                               .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &insert, nullptr) == SQLITE_OK)
        return insert;
    sqlite3_finalize(insert);
    return nullptr;
}

// The values one statement binds: the least SQLite builds allow.
constexpr std::size_t kValuesPerStatement = 999;
// Beyond a hundred rows a statement saves no more, and takes longer to prepare.
constexpr std::size_t kRowsAtMost = 100;

// A missing number is stored as NULL rather than 0. Positions count from 1, as SQLite's bind calls
// expect.
template <typename Number, typename Bind>
void bindNumber(sqlite3_stmt* insert, int at, const std::optional<Number>& v, Bind bind) {
    if (v)
        bind(insert, at, *v);
    else
        sqlite3_bind_null(insert, at);
}

// The rows into their staging table straight through SQLite, bound from the plain
// values: Qt's driver costs a few times what the insert itself does.
bool insertThroughSqlite(sqlite3* handle, const StagedRows& staged) {
    const std::size_t total = staged.size();
    // Five columns would allow 199 rows and are held to 100; twenty columns give 49 rows, or 980
    // values. The lower bound of 1 keeps the loop moving for very wide tables. The column list
    // must not be empty, since it is the divisor.
    const std::size_t perStatement =
        std::clamp<std::size_t>(kValuesPerStatement / static_cast<std::size_t>(staged.columns.size()), 1, kRowsAtMost);
    sqlite3_stmt* full = nullptr;
    bool inserted = true;
    for (std::size_t first = 0; inserted && first < total;) {
        const std::size_t rows = std::min(perStatement, total - first);
        if (rows == perStatement && !full)
            full = prepareInsert(handle, staged, rows);
        // With 250 rows and 100 per statement, the full statement runs twice and a short one is
        // prepared for the last 50. The full one is prepared only when first needed, so a small
        // table never pays for it.
        sqlite3_stmt* insert = rows == perStatement ? full : prepareInsert(handle, staged, rows);
        if (!insert) {
            inserted = false;
            break;
        }
        int at = 0;
        // Name, then keys, then values: staged.columns has to list the columns in this same order,
        // because the markers are matched by position alone.
        for (std::size_t row = first; row < first + rows; ++row) {
            const QByteArray& name = staged.names[row];
            // SQLITE_STATIC makes SQLite read the bytes in place, without a copy, so the staged
            // names must stay unchanged until the step is done.
            sqlite3_bind_text(insert, ++at, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
            for (const auto& column : staged.keys)
                bindNumber(insert, ++at, column[row], sqlite3_bind_int64);
            for (const auto& column : staged.values)
                bindNumber(insert, ++at, column[row], sqlite3_bind_double);
        }
        inserted = sqlite3_step(insert) == SQLITE_DONE;
        // A statement must be reset before it can be bound again. Old bindings survive the reset,
        // but the next round overwrites each position.
        sqlite3_reset(insert);
        if (insert != full)
            sqlite3_finalize(insert);
        first += rows;
    }
    // Reached after the break as well, and harmless when full was never prepared, as finalizing
    // null does nothing.
    sqlite3_finalize(full);
    return inserted;
}

}  // namespace

QString SqliteEngine::temporarySchema() const { return QStringLiteral("temp"); }

// SQLite takes the schema on the index name; the table after ON must stand without one.
QString SqliteEngine::temporaryIndexSql(const QString& index, const QString& table, const QString& columns) const {
    return QStringLiteral("CREATE INDEX temp.%1 ON %2 (%3)").arg(index, table, columns);
}

// Such a column is the rowid itself, so SQLite numbers the rows when an insert leaves it out.
QString SqliteEngine::stagingPositionType() const { return QStringLiteral("INTEGER PRIMARY KEY"); }

bool SqliteEngine::analyzeTemporaryTable(const QSqlDatabase&, const QString&, QString*) const { return true; }

bool SqliteEngine::temporaryTableExists(const QSqlDatabase& db, const QString& name, bool* exists,
                                        QString* error) const {
    // The temp schema belongs to this connection alone, so tables staged by others are not seen.
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?"), {name}, error))
        return false;
    *exists = q.next();
    return true;
}

// Compares NULLs as values: NULL against 5 is different, NULL against NULL is not.
QString SqliteEngine::distinctFromSql() const { return QStringLiteral("IS NOT"); }

// Rows then live in the primary key's own tree, which requires the table to declare a primary key.
QString SqliteEngine::keyedTableSuffix() const { return QStringLiteral(" WITHOUT ROWID"); }

bool SqliteEngine::sendStagedRows(const QSqlDatabase& db, const std::vector<const StagedRows*>& tables,
                                  bool insideTransaction, QString* error) const {
    sqlite3* handle = sqliteHandle(db);
    if (!handle) {
        *error = QStringLiteral("The SQLite connection is closed.");
        return false;
    }
    QSqlQuery q(db);
    if (!insideTransaction && !run(q, QStringLiteral("BEGIN"), {}, error))
        return false;
    bool inserted = true;
    // After the first failure the remaining tables are skipped.
    for (const StagedRows* rows : tables)
        inserted = inserted && insertThroughSqlite(handle, *rows);
    // Read before the rollback, whose own result would replace the connection's last message.
    if (!inserted)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    if (insideTransaction)
        return inserted;
    // A failing rollback must not overwrite the reason the insert failed.
    QString ignored;
    if (!inserted) {
        run(q, QStringLiteral("ROLLBACK"), {}, &ignored);
        return false;
    }
    return run(q, QStringLiteral("COMMIT"), {}, error);
}

// SQLite locks the whole database for a writer and has no row locks to take.
bool SqliteEngine::lockRowsToStore(const QSqlDatabase&, const QString&, const QString&, const QString&,
                                   const QString&, QString*) const {
    return true;
}

}  // namespace salary::model::sqlite
