#include "sqlite_engine.h"

#include "model/sql_query.h"
#include "sqlite_handle.h"
#include "model/staged_rows.h"

#include <QSqlQuery>

#include <sqlite3.h>

namespace salary::model::sqlite {
namespace {

// Rows into a staging table straight through SQLite: Qt's driver costs a few times
// what the insert itself does, for a million history rows seconds.
bool insertThroughSqlite(sqlite3* handle, const QString& table, const QStringList& names,
                         const std::vector<QVariantList>& columns, QString* error) {
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QStringLiteral(", ")),
                                    QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &insert, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    bool inserted = true;
    for (qsizetype row = 0; inserted && row < columns[0].size(); ++row) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QVariant& v = columns[c][row];
            const int at = static_cast<int>(c) + 1;
            if (v.isNull()) {
                sqlite3_bind_null(insert, at);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(insert, at, v.toDouble());
            } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(insert, at, v.toLongLong());
            } else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(insert, at, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        inserted = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    if (!inserted)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(insert);
    return inserted;
}

}  // namespace

int SqliteEngine::stagingValuesPerStatement() const { return 999; }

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
        inserted = inserted && insertThroughSqlite(handle, rows.table, rows.columns, *rows.values, error);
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
