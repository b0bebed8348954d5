#include "postgres_engine.h"

#include "postgres_arrays.h"

#include "model/schema.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/staged_rows.h"

#include <QSqlQuery>

namespace salary::model::postgres {
namespace {

// The type of each column in an array: NAME text, the other keys bigint, the results
// as their fields.
QStringList arrayTypes(const PostgresEngine& engine, const StagedRows& rows) {
    QStringList types{QStringLiteral("text")};
    for (int k = 1; k < rows.keys; ++k)
        types << QStringLiteral("bigint");
    for (const FieldDef* f : rows.results)
        types << engine.columnType(*f);
    return types;
}

}  // namespace

QString PostgresEngine::temporarySchema() const { return QStringLiteral("pg_temp"); }

QString PostgresEngine::temporaryIndexSql(const QString& index, const QString& table, const QString& columns) const {
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, temporarySchema() + QLatin1Char('.') + table, columns);
}

QString PostgresEngine::stagingPositionType() const { return QStringLiteral("BIGINT NOT NULL"); }

bool PostgresEngine::analyzeTemporaryTable(const QSqlDatabase& db, const QString& table, QString* error) const {
    QSqlQuery q(db);
    return run(q, QStringLiteral("ANALYZE %1").arg(table), {}, error);
}

bool PostgresEngine::temporaryTableExists(const QSqlDatabase& db, const QString& name, bool* exists,
                                          QString* error) const {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"),
             {temporarySchema() + QLatin1Char('.') + name}, error))
        return false;
    *exists = q.next();
    return true;
}

QString PostgresEngine::distinctFromSql() const { return QStringLiteral("IS DISTINCT FROM"); }

QString PostgresEngine::keyedTableSuffix() const { return {}; }

bool PostgresEngine::sendStagedRows(const QSqlDatabase& db, const std::vector<StagedRows>& tables, bool,
                                    QString* error) const {
    for (const StagedRows& rows : tables) {
        const std::vector<QVariantList>& columns = *rows.values;
        if (columns[0].isEmpty())
            continue;
        const QStringList types = arrayTypes(*this, rows);
        QStringList arrays;
        QVariantList literals;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            arrays << QStringLiteral("?::%1[]").arg(types[static_cast<qsizetype>(c)]);
            literals << arrayLiteral(columns[c].constData(), columns[c].size());
        }
        QSqlQuery q(db);
        if (!run(q,
                 QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                     .arg(rows.table, rows.columns.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", "))),
                 literals, error))
            return false;
    }
    return true;
}

bool PostgresEngine::lockRowsToStore(const QSqlDatabase& db, const QString& employees, const QString& history,
                                     const QString& salaryDiffers, const QString& historyDiffers,
                                     QString* error) const {
    QSqlQuery q(db);
    const QString name = quoted("NAME"), version = quoted(kRowVersionColumn);
    // The planner knows nothing of a temporary table until it is analyzed.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 s JOIN %2 r ON s.%3 = r.%3 "
                       "WHERE s.%4 = r.%4 AND (%5 OR EXISTS (SELECT 1 FROM %6 rh JOIN %7 h ON h.%8 = rh.%8 "
                       "WHERE rh.%3 = r.%3 AND %9)) FOR UPDATE OF s) locked")
            .arg(quoted("SALARY"), employees, name, version, salaryDiffers, history, quoted("SALHIST"),
                 quoted(kRowIdColumn), historyDiffers);
    return analyzeTemporaryTable(db, employees, error) && analyzeTemporaryTable(db, history, error) &&
           run(q, sql, {}, error);
}

}  // namespace salary::model::postgres
