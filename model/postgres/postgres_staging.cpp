#include "postgres_engine.h"

#include "model/schema.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/staged_rows.h"

#include <QLocale>
#include <QSqlQuery>

namespace salary::model::postgres {
namespace {

// A PostgreSQL array literal of the values, for one bound parameter. Doubles in their
// shortest text that reads back as the same double.
QString arrayLiteral(const QVariantList& values) {
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        const QVariant& v = values[i];
        if (v.isNull()) {
            text += QStringLiteral("NULL");
        } else if (v.typeId() == QMetaType::Double) {
            text += QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            text += QString::number(v.toLongLong());
        } else {
            QString s = v.toString();
            s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            text += QLatin1Char('"') + s + QLatin1Char('"');
        }
    }
    return text + QLatin1Char('}');
}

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

int PostgresEngine::stagingValuesPerStatement() const { return 16000; }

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
            literals << arrayLiteral(columns[c]);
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
