#include "sqlite_engine.h"

#include "model/sql_query.h"
#include "sqlite_handle.h"
#include "model/staged_rows.h"

#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

namespace salary::model::sqlite {
namespace {

void bindValue(sqlite3_stmt* statement, int at, const QVariant& v) {
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::UnknownType: sqlite3_bind_null(statement, at); break;
    case QMetaType::Double: sqlite3_bind_double(statement, at, v.toDouble()); break;
    case QMetaType::LongLong:
    case QMetaType::Int: sqlite3_bind_int64(statement, at, v.toLongLong()); break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(statement, at, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// An insert of `rows` rows at once: a step costs SQLite about what the row it inserts
// does, so a statement carries as many rows as its values allow.
sqlite3_stmt* prepareInsert(sqlite3* handle, const QString& table, const QStringList& names, qsizetype rows) {
    const QString row =
        QLatin1Char('(') + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                               .arg(table, names.join(QStringLiteral(", ")), QStringList(rows, row).join(QLatin1Char(',')))
                               .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &insert, nullptr) == SQLITE_OK)
        return insert;
    sqlite3_finalize(insert);
    return nullptr;
}

// The values one statement binds: the least SQLite builds allow.
constexpr int kValuesPerStatement = 999;

// Rows into a staging table straight through SQLite: Qt's driver costs a few times
// what the insert itself does, for a million history rows seconds.
bool insertThroughSqlite(sqlite3* handle, const QString& table, const QStringList& names,
                         const std::vector<QVariantList>& columns, int valuesPerStatement, QString* error) {
    const qsizetype total = columns[0].size();
    // Beyond some dozens of rows a statement saves no more, and takes longer to prepare.
    constexpr qsizetype kRowsAtMost = 64;
    const qsizetype perStatement = std::clamp<qsizetype>(valuesPerStatement / names.size(), 1, kRowsAtMost);
    sqlite3_stmt* full = nullptr;
    bool inserted = true;
    for (qsizetype first = 0; inserted && first < total;) {
        const qsizetype rows = std::min(perStatement, total - first);
        if (rows == perStatement && !full)
            full = prepareInsert(handle, table, names, rows);
        sqlite3_stmt* insert = rows == perStatement ? full : prepareInsert(handle, table, names, rows);
        if (!insert) {
            inserted = false;
            break;
        }
        int at = 0;
        for (qsizetype row = first; row < first + rows; ++row)
            for (const QVariantList& column : columns)
                bindValue(insert, ++at, column[row]);
        inserted = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (insert != full)
            sqlite3_finalize(insert);
        first += rows;
    }
    if (!inserted)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(full);
    return inserted;
}

}  // namespace

QString SqliteEngine::temporarySchema() const { return QStringLiteral("temp"); }

QString SqliteEngine::temporaryIndexSql(const QString& index, const QString& table, const QString& columns) const {
    return QStringLiteral("CREATE INDEX temp.%1 ON %2 (%3)").arg(index, table, columns);
}

QString SqliteEngine::stagingPositionType() const { return QStringLiteral("INTEGER PRIMARY KEY"); }

bool SqliteEngine::analyzeTemporaryTable(const QSqlDatabase&, const QString&, QString*) const { return true; }

bool SqliteEngine::temporaryTableExists(const QSqlDatabase& db, const QString& name, bool* exists,
                                        QString* error) const {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?"), {name}, error))
        return false;
    *exists = q.next();
    return true;
}

QString SqliteEngine::distinctFromSql() const { return QStringLiteral("IS NOT"); }

QString SqliteEngine::keyedTableSuffix() const { return QStringLiteral(" WITHOUT ROWID"); }

bool SqliteEngine::sendStagedRows(const QSqlDatabase& db, const std::vector<StagedRows>& tables,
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
    for (const StagedRows& rows : tables)
        inserted = inserted &&
                   insertThroughSqlite(handle, rows.table, rows.columns, *rows.values, kValuesPerStatement, error);
    if (insideTransaction)
        return inserted;
    QString ignored;
    if (!inserted) {
        run(q, QStringLiteral("ROLLBACK"), {}, &ignored);
        return false;
    }
    return run(q, QStringLiteral("COMMIT"), {}, error);
}

bool SqliteEngine::lockRowsToStore(const QSqlDatabase&, const QString&, const QString&, const QString&,
                                   const QString&, QString*) const {
    return true;
}

}  // namespace salary::model::sqlite
