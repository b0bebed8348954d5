/*
 * Feeds rows held in memory into temporary tables through COPY and locks the stored rows that are
 * about to be updated from them. sendStagedRows hands each non-empty StagedRows to copyRows, which
 * writes it as COPY text on the connection's own libpq handle. lockRowsToStore joins the staged
 * employees and history to the store's tables. Temporary tables belong to one session, so all
 * these calls need the same connection.
 */
#include "postgres_engine.h"

#include "postgres_copy.h"
#include "postgres_handle.h"

#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/staged_rows.h"

#include <QSqlQuery>

#include <string>

namespace salary::model::postgres {
namespace {

// A number in its shortest text that reads back as the same value; \N for NULL.
template <typename Number>
void appendNumber(std::string* out, const std::optional<Number>& v) {
    if (!v) {
        appendCopyNull(out);
        return;
    }
    appendCopyNumber(out, *v);
}

// Writes a row as its name, then its keys, then its values, parted by tabs, so rows.columns has to
// list them in that order. Every key and value column is read at the row's index and must be as
// long as the names. Name ANNA, key 7 and a null value give ANNA, 7 and \N.
bool copyRows(PGconn* handle, const StagedRows& rows, QString* error) {
    return copyRowsIn(handle, rows.table, rows.columns.join(QStringLiteral(", ")), rows.size(),
                      [&rows](std::string* out, std::size_t row) {
                          appendCopyText(out, std::string_view(rows.names[row].constData(),
                                                               static_cast<std::size_t>(rows.names[row].size())));
                          for (const auto& column : rows.keys) {
                              *out += '\t';
                              appendNumber(out, column[row]);
                          }
                          for (const auto& column : rows.values) {
                              *out += '\t';
                              appendNumber(out, column[row]);
                          }
                      },
                      error);
}

}  // namespace

QString PostgresEngine::temporarySchema() const { return QStringLiteral("pg_temp"); }

// The index name carries no schema because PostgreSQL refuses one there and puts the index in its
// table's schema.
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
    // to_regclass gives NULL for an unknown table instead of raising an error, which would abort
    // an open transaction. It reads the name as SQL does, folding it to lower case unless quoted.
    if (!run(q, QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"),
             {temporarySchema() + QLatin1Char('.') + name}, error))
        return false;
    *exists = q.next();
    return true;
}

// Counts two NULLs as equal and NULL against 5 as different, where <> would give NULL for both.
QString PostgresEngine::distinctFromSql() const { return QStringLiteral("IS DISTINCT FROM"); }

QString PostgresEngine::keyedTableSuffix() const { return {}; }

bool PostgresEngine::sendStagedRows(const QSqlDatabase& db, const std::vector<const StagedRows*>& tables, bool,
                                    QString* error) const {
    PGconn* handle = postgresHandle(db);
    if (!handle) {
        *error = QStringLiteral("The PostgreSQL connection is closed.");
        return false;
    }
    settleReads(handle);
    for (const StagedRows* rows : tables)
        if (rows->size() != 0 && !copyRows(handle, *rows, error))
            return false;
    return true;
}

// FOR UPDATE cannot stand beside an aggregate, so the subquery takes the locks and the outer COUNT
// returns a single row. The locks last until the transaction ends. A row staged at version 5 but
// stored at 6 is not locked. salaryDiffers is written against the aliases s and r, historyDiffers
// against rh and h.
bool PostgresEngine::lockRowsToStore(const QSqlDatabase& db, const QString& employees, const QString& history,
                                     const QString& salaryDiffers, const QString& historyDiffers,
                                     QString* error) const {
    QSqlQuery q(db);
    const QString name = quoted("NAME"), version = quoted(kRowVersionColumn);
    // The planner knows nothing of a temporary table until it is analyzed. The names
    // with a history result to store are found once, not looked up for each employee.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 s JOIN %2 r ON s.%3 = r.%3 "
                       "WHERE s.%4 = r.%4 AND (%5 OR r.%3 IN (SELECT rh.%3 FROM %6 rh JOIN %7 h ON h.%8 = rh.%8 "
                       "WHERE %9)) FOR UPDATE OF s) locked")
            .arg(quoted("SALARY"), employees, name, version, salaryDiffers, history, quoted("SALHIST"),
                 quoted(kRowIdColumn), historyDiffers);
    return analyzeTemporaryTable(db, employees, error) && analyzeTemporaryTable(db, history, error) &&
           run(q, sql, {}, error);
}

}  // namespace salary::model::postgres
