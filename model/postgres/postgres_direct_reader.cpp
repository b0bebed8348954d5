#include "postgres_engine.h"
#include "postgres_handle.h"

#include "postgres_binary.h"

#include "model/direct_reader.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

namespace salary::model::postgres {
namespace {

// A run's rows come whole, or a part at a time from a cursor. Values come in the
// server's binary form: less to send and nothing to parse for the numbers and dates a
// batch reads most; anything else is read from the text the server would have sent.
class PostgresDirectReader final : public DirectReader {
public:
    explicit PostgresDirectReader(PGconn* db) : db_(db) {}
    ~PostgresDirectReader() override {
        QString ignored;
        finish(&ignored);
    }

    // `?` becomes $1, $2, ...; the statements read hold no quoted text.
    bool prepare(const QByteArray& sql, QString*) override {
        sql_.clear();
        int n = 0;
        for (const char c : sql) {
            if (c == '?')
                sql_ += '$' + std::to_string(++n);
            else
                sql_ += c;
        }
        return true;
    }
    bool isPrepared() const override { return !sql_.empty(); }
    void bind(const QByteArray& text) override { values_.emplace_back(text.constData(), static_cast<std::size_t>(text.size())); }
    void bind(qint64 value) override { values_.push_back(std::to_string(value)); }
    bool exec(QString* error) override { return finishLast(error) && run(sql_, PGRES_TUPLES_OK, error, true); }
    bool execInParts(QString* error) override {
        if (!finishLast(error))
            return false;
        cursor_ = "salary_part_" + std::to_string(reinterpret_cast<quintptr>(this));
        // Planned for its first rows, as a cursor is: read in key order through the
        // index, where a plan for the whole result would sort the table first.
        if (!run("DECLARE " + cursor_ + " NO SCROLL CURSOR FOR " + sql_, PGRES_COMMAND_OK, error, true)) {
            cursor_.clear();
            return false;
        }
        if (!fetch(error))
            return false;
        askAhead();
        return true;
    }
    // Sent now; its result is taken by the first next(), or by anything else run on the
    // connection first (settleReads), and read then.
    void execAhead() override {
        QString error;
        if (!finishLast(&error)) {
            fetchError_ = error;
            return;
        }
        settle(db_);
        std::vector<const char*> values;
        for (const std::string& v : values_)
            values.push_back(v.c_str());
        const bool sent = PQsendQueryParams(db_, sql_.c_str(), static_cast<int>(values.size()), nullptr,
                                            values.data(), nullptr, nullptr, kBinary) != 0;
        values_.clear();
        runAhead_ = true;
        if (sent)
            askingOn()[db_] = this;
    }
    bool next() override {
        if (runAhead_ && !takeRunAhead())
            return false;
        if (!result_)
            return false;
        if (++row_ < PQntuples(result_))
            return true;
        return !cursor_.empty() && PQntuples(result_) == kPart && nextPart(&fetchError_) && ++row_ < PQntuples(result_);
    }
    bool finish(QString* error) override {
        if (runAhead_)
            takeRunAhead();
        takeAhead();
        PQclear(ahead_);
        ahead_ = nullptr;
        PQclear(result_);
        result_ = nullptr;
        bool read = fetchError_.isEmpty();
        if (!read)
            *error = fetchError_;
        fetchError_.clear();
        if (!cursor_.empty()) {
            const std::string close = "CLOSE " + cursor_;
            cursor_.clear();
            QString closing;
            read = run(close, PGRES_COMMAND_OK, read ? error : &closing) && read;
            PQclear(result_);
            result_ = nullptr;
        }
        return read;
    }
    bool isNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
    std::string_view text(int column) const override {
        const std::string_view value = bytes(column);
        const unsigned type = types_[static_cast<std::size_t>(column)];
        if (postgres_binary::isText(type))
            return value;
        text_ = postgres_binary::text(type, value);
        return text_;
    }
    qint64 integer(int column) const override {
        if (const auto i = postgres_binary::integer(types_[static_cast<std::size_t>(column)], bytes(column)))
            return *i;
        const std::string_view t = text(column);
        qint64 v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    }
    // As normalizedText() reads the server's text; numbers and dates straight from their
    // binary form where that gives the same.
    QVariant value(const FieldDef& field, int column) const override {
        if (isNull(column))
            return {};
        const unsigned type = types_[static_cast<std::size_t>(column)];
        switch (field.type) {
        case FieldType::Number:
        case FieldType::Money:
        case FieldType::Bcd:
            if (const auto v = postgres_binary::floating(type, bytes(column)))
                return normalized(field, *v);
            break;
        case FieldType::Date:
            // Years 1 to 9999, whose text is YYYY-MM-DD.
            if (const auto d = postgres_binary::days(type, bytes(column)); d && *d >= kFirstDay && *d <= kLastDay)
                return QDate::fromJulianDay(kJulianY2k + *d);
            break;
        case FieldType::Alpha:
        case FieldType::Logical: break;
        }
        return normalizedText(field, text(column));
    }

private:
    static constexpr int kPart = 2000;  // rows a fetch from a cursor brings
    // Days from 2000-01-01: 0001-01-01 and 9999-12-31; the Julian day of 2000-01-01.
    static constexpr std::int32_t kFirstDay = -730119, kLastDay = 2921939;
    static constexpr qint64 kJulianY2k = 2451545;

    std::string_view bytes(int column) const {
        return {PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }

    // Before a new run: what the last one left, its values bound aside.
    bool finishLast(QString* error) {
        if (finish(error))
            return true;
        values_.clear();
        return false;
    }

    // Runs sql into result_, with the values bound when it is the statement they are for.
    bool run(const std::string& sql, ExecStatusType expected, QString* error, bool bound = false) {
        settle(db_);
        std::vector<const char*> values;
        if (bound)
            for (const std::string& v : values_)
                values.push_back(v.c_str());
        PGresult* result = PQexecParams(db_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, kBinary);
        if (bound)
            values_.clear();
        return take(result, expected, error);
    }
    // result as the rows now read; false with *error set when it is not what was expected.
    bool take(PGresult* result, ExecStatusType expected, QString* error) {
        PQclear(result_);
        result_ = result;
        row_ = -1;
        if (PQresultStatus(result_) == expected && knownTypes(error))
            return true;
        if (PQresultStatus(result_) != expected)
            *error = QString::fromUtf8(result_ ? PQresultErrorMessage(result_) : PQerrorMessage(db_)).trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("unknown database error");
        PQclear(result_);
        result_ = nullptr;
        return false;
    }
    // The columns' types, each one read here.
    bool knownTypes(QString* error) {
        types_.clear();
        for (int c = 0; c < PQnfields(result_); ++c) {
            types_.push_back(PQftype(result_, c));
            if (!postgres_binary::known(types_.back())) {
                *error = QStringLiteral("Column %1 is of a type (%2) this program does not read.")
                             .arg(QString::fromUtf8(PQfname(result_, c)))
                             .arg(types_.back());
                return false;
            }
        }
        return true;
    }
    std::string fetchSql() const { return "FETCH FORWARD " + std::to_string(kPart) + " FROM " + cursor_; }
    bool fetch(QString* error) { return run(fetchSql(), PGRES_TUPLES_OK, error); }

    // The server reads a cursor's next part while the client reads the rows of the last
    // one: the part is asked for ahead, and taken when its rows are wanted, or when
    // anything else is to run on the connection (one run at a time).
    void askAhead() {
        if (PQntuples(result_) != kPart ||
            PQsendQueryParams(db_, fetchSql().c_str(), 0, nullptr, nullptr, nullptr, nullptr, kBinary) == 0)
            return;
        askingOn()[db_] = this;
    }
    bool asking() const {
        const auto asking = askingOn().find(db_);
        return asking != askingOn().end() && asking->second == this;
    }
    void takeAhead() {
        if (!asking())
            return;
        askingOn().erase(db_);
        PQclear(ahead_);
        ahead_ = nullptr;
        // A run sent gives its result, then none. None at all: it was taken by another
        // use of the connection, and nextPart() says the read failed.
        while (PGresult* result = PQgetResult(db_)) {
            if (ahead_)
                PQclear(result);
            else
                ahead_ = result;
        }
    }
    bool takeRunAhead() {
        runAhead_ = false;
        takeAhead();
        PGresult* run = ahead_;
        ahead_ = nullptr;
        if (!run) {
            if (fetchError_.isEmpty())
                fetchError_ = QString::fromUtf8(PQerrorMessage(db_)).trimmed();
            if (fetchError_.isEmpty())
                fetchError_ = QStringLiteral("The read was interrupted by another statement on its connection.");
            return false;
        }
        return take(run, PGRES_TUPLES_OK, &fetchError_);
    }
    bool nextPart(QString* error) {
        if (asking() || ahead_) {
            takeAhead();
            PGresult* part = ahead_;
            ahead_ = nullptr;
            if (!part) {
                *error = QStringLiteral("The read was interrupted by another statement on its connection.");
                return false;
            }
            if (!take(part, PGRES_TUPLES_OK, error))
                return false;
        } else if (!fetch(error)) {
            return false;
        }
        askAhead();
        return true;
    }
    // The reader with a part asked for ahead on each connection of this thread (a
    // connection is used from one thread).
    static std::unordered_map<PGconn*, PostgresDirectReader*>& askingOn() {
        thread_local std::unordered_map<PGconn*, PostgresDirectReader*> asking;
        return asking;
    }
public:
    static void settle(PGconn* db) {
        if (const auto asking = askingOn().find(db); asking != askingOn().end())
            asking->second->takeAhead();
    }

private:
    PGconn* db_;
    bool runAhead_ = false;  // a whole run sent by execAhead, its result not yet taken
    std::string sql_;
    std::vector<std::string> values_;
    PGresult* result_ = nullptr;
    static constexpr int kBinary = 1;  // libpq's result format
    std::vector<unsigned> types_;       // of result_'s columns
    mutable std::string text_;          // the text of a value sent in another form
    PGresult* ahead_ = nullptr;  // the cursor's next part, taken before it was wanted
    int row_ = -1;
    std::string cursor_;   // of the run read in parts
    QString fetchError_;   // of a fetch that next() made
};


}  // namespace

void settleReads(PGconn* db) { PostgresDirectReader::settle(db); }

PGconn* postgresHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type by libpq's struct behind PGconn.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

std::unique_ptr<DirectReader> PostgresEngine::directReader(const QSqlDatabase& db) const {
    if (PGconn* handle = postgresHandle(db))
        return std::make_unique<PostgresDirectReader>(handle);
    return nullptr;
}

}  // namespace salary::model::postgres
