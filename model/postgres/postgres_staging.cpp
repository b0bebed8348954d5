#include "postgres_engine.h"

#include "postgres_handle.h"

#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/staged_rows.h"

#include <QSqlQuery>

#include <charconv>
#include <string>

namespace salary::model::postgres {
namespace {

// A name in COPY's text form: its tab, line ends and backslash escaped.
void appendText(std::string* out, const QByteArray& text) {
    for (const char c : text) {
        switch (c) {
        case '\\': *out += "\\\\"; break;
        case '\t': *out += "\\t"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        default: *out += c;
        }
    }
}

// A number in its shortest text that reads back as the same value; \N for NULL.
template <typename Number>
void appendNumber(std::string* out, const std::optional<Number>& v) {
    if (!v) {
        *out += "\\N";
        return;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, *v);
    out->append(text, written.ptr);
}

QString lastError(PGconn* handle) { return QString::fromUtf8(PQerrorMessage(handle)).trimmed(); }

// The rows into their staging table by COPY through libpq, the server's own fastest
// way in, sent a block of rows at a time.
bool copyRows(PGconn* handle, const StagedRows& rows, QString* error) {
    const QByteArray sql =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(rows.table, rows.columns.join(QStringLiteral(", "))).toUtf8();
    PGresult* started = PQexec(handle, sql.constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying) {
        *error = lastError(handle);
        return false;
    }
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    block.reserve(kBlock + 4096);
    bool sent = true;
    for (std::size_t row = 0; sent && row < rows.size(); ++row) {
        appendText(&block, rows.names[row]);
        for (const auto& column : rows.keys) {
            block += '\t';
            appendNumber(&block, column[row]);
        }
        for (const auto& column : rows.values) {
            block += '\t';
            appendNumber(&block, column[row]);
        }
        block += '\n';
        if (block.size() >= kBlock || row + 1 == rows.size()) {
            sent = PQputCopyData(handle, block.data(), static_cast<int>(block.size())) == 1;
            block.clear();
        }
    }
    if (!sent)
        *error = lastError(handle);
    // Ended even when a block could not be sent, so that the connection takes statements again.
    const bool ended = PQputCopyEnd(handle, sent ? nullptr : "not sent") == 1;
    bool copied = sent && ended;
    while (PGresult* result = PQgetResult(handle)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && copied) {
            *error = lastError(handle);
            copied = false;
        }
        PQclear(result);
    }
    if (!ended && sent)
        *error = lastError(handle);
    return copied;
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
