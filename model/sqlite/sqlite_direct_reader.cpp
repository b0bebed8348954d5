/*
 * Runs one prepared statement at a time straight on the sqlite3 handle, without QSqlQuery. A
 * caller prepares once, then for each run binds the values in order, calls exec, steps with next
 * while reading columns, and ends with finish. Since exec runs nothing yet, an SQL error first
 * shows as next returning false, and finish tells it from a normal end.
 */
#include "sqlite_engine.h"

#include "model/direct_reader.h"
#include "sqlite_handle.h"

#include <sqlite3.h>

namespace salary::model::sqlite {
namespace {

// Owns the statement but borrows the connection, so it must be destroyed before the connection
// closes.
class SqliteDirectReader final : public DirectReader {
public:
    explicit SqliteDirectReader(sqlite3* db) : db_(db) {}
    ~SqliteDirectReader() override { sqlite3_finalize(statement_); }

    bool prepare(const QByteArray& sql, QString* error) override {
        // Finalizing null does nothing, so the first prepare needs no check. After a failed
        // prepare the statement stays null and isPrepared says no.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &statement_, nullptr) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    bool isPrepared() const override { return statement_ != nullptr; }
    void bind(const QByteArray& text) override {
        // SQLite takes its own copy, so the caller may drop the text at once.
        sqlite3_bind_text(statement_, nextValue(), text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(qint64 value) override { sqlite3_bind_int64(statement_, nextValue(), value); }
    bool exec(QString*) override {
        // With values bound, nextValue has reset the statement already; without any, it is done
        // here. Zeroing bound_ makes the next run's first value parameter 1 again.
        if (bound_ == 0)
            sqlite3_reset(statement_);
        bound_ = 0;
        status_ = SQLITE_OK;
        return true;
    }
    // SQLite steps through any result a row at a time.
    bool execInParts(QString* error) override { return exec(error); }
    // SQLite reads each row when it is stepped to.
    void execAhead() override {
        QString none;
        exec(&none);
    }
    bool next() override {
        // At its end, or failed: a step past the end would run the statement again.
        if (status_ != SQLITE_OK && status_ != SQLITE_ROW)
            return false;
        status_ = sqlite3_step(statement_);
        return status_ == SQLITE_ROW;
    }
    bool finish(QString* error) override {
        // SQLITE_ROW counts as success: the caller may stop before the last row.
        const bool read = status_ == SQLITE_OK || status_ == SQLITE_ROW || status_ == SQLITE_DONE;
        if (!read)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        // An unfinished statement keeps its read transaction open, so the reset also lets that
        // end.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        status_ = SQLITE_OK;
        return read;
    }
    bool isNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    // The view points into SQLite's memory and lasts until the next step, reset or prepare. NULL
    // and empty text both give an empty view; isNull tells them apart. The length is asked after
    // the text, so it counts the UTF-8 bytes.
    std::string_view text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string_view();
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(statement_, column); }
    // As Qt's driver gives each storage class, then as the field keeps it.
    QVariant value(const FieldDef& field, int column) const override {
        // The type is read first, as a conversion by a column call would leave it undefined.
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return normalized(field, integer(column));
        case SQLITE_FLOAT: return normalized(field, sqlite3_column_double(statement_, column));
        case SQLITE_TEXT: return normalizedText(field, text(column));
        default: return normalized(field, QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                                                     sqlite3_column_bytes(statement_, column)));
        }
    }

private:
    // A run left unfinished takes no values until it is reset.
    int nextValue() {
        if (bound_ == 0)
            sqlite3_reset(statement_);
        // SQLite numbers parameters from 1, so two binds after an exec fill parameters 1 and 2.
        return ++bound_;
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
    int status_ = SQLITE_OK;
};

}  // namespace

std::unique_ptr<DirectReader> SqliteEngine::directReader(const QSqlDatabase& db) const {
    if (sqlite3* handle = sqliteHandle(db))
        return std::make_unique<SqliteDirectReader>(handle);
    return nullptr;
}

}  // namespace salary::model::sqlite
