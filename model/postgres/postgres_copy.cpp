/*
 * Loads rows into a PostgreSQL table through libpq's COPY protocol. copyRowsIn starts the copy,
 * gathers the text of the caller's rows in one buffer, sends it block by block, then ends the copy
 * and reads results until none is left, which frees the connection for other statements.
 */
#include "postgres_copy.h"

namespace salary::model::postgres {
namespace {

QString lastError(PGconn* handle) { return QString::fromUtf8(PQerrorMessage(handle)).trimmed(); }

}  // namespace

// Doubling the backslash keeps a text of \N from being read as NULL.
void appendCopyText(std::string* out, std::string_view text) {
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

bool copyRowsIn(PGconn* handle, const QString& table, const QString& columns, std::size_t rows,
                const CopyRowWriter& writeRow, QString* error) {
    // No statement is sent for zero rows, and *error stays as it was.
    if (rows == 0)
        return true;
    const QString target = columns.isEmpty() ? table : QStringLiteral("%1 (%2)").arg(table, columns);
    const QByteArray sql = QStringLiteral("COPY %1 FROM STDIN").arg(target).toUtf8();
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
    for (std::size_t row = 0; sent && row < rows; ++row) {
        writeRow(&block, row);
        block += '\n';
        // The last row sends whatever is left, however short; a block can exceed kBlock by up to
        // one row.
        if (block.size() >= kBlock || row + 1 == rows) {
            sent = PQputCopyData(handle, block.data(), static_cast<int>(block.size())) == 1;
            block.clear();
        }
    }
    if (!sent)
        *error = lastError(handle);
    // Ended even when a block could not be sent, so that the connection takes statements again.
    const bool ended = PQputCopyEnd(handle, sent ? nullptr : "not sent") == 1;
    bool copied = sent && ended;
    // A row the server refuses may show up only here. Clearing copied keeps the first error from
    // being overwritten.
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

}  // namespace salary::model::postgres
