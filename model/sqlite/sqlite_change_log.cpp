/*
 * Keeps the change log on SQLite: who is writing, the chain of seals over the entries, and digests
 * that stand for a table's contents. Triggers write the row entries and read the context row that
 * setChangeContext leaves; logSummary and logDigests insert their own. Sealing follows ENTRY_ID
 * and feeds each seal into the next, with a ChainEnd carried from batch to batch. Digests come
 * from the SQL aggregate salary_digests, which addDigestFunction must register on a connection
 * before readTableDigests uses it there; DigestSums does its hashing on several threads.
 */
#include "sqlite_engine.h"

#include "sqlite_change_log_sql.h"

#include "model/audit_chain.h"
#include "model/change_log_sql.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "sqlite_handle.h"
#include "model/store.h"
#include "model/upgrade_steps.h"
#include "model/value_digest.h"
#include "model/write_transaction.h"

#include <QSqlRecord>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <sqlite3.h>

namespace salary::model::sqlite {
namespace {

// Small enough that a batch's entries take a few megabytes and its transaction holds
// the write lock for a moment only.
constexpr qint64 kSealBatch = 10'000;

// Finds the sealed entry with the highest ENTRY_ID. If no entry is sealed yet, the result is a
// default ChainEnd, from which the chain starts; nullopt means that the query failed.
std::optional<ChainEnd> chainEnd(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT \"ENTRY_ID\", \"SEAL\" FROM %1 WHERE \"SEAL\" IS NOT NULL "
                            "ORDER BY \"ENTRY_ID\" DESC LIMIT 1")
                 .arg(quoted(kChangeLogTable)),
             {}, error))
        return std::nullopt;
    ChainEnd end;
    if (q.next())
        end = {q.value(0).toLongLong(), q.value(1).toString()};
    return end;
}

// Seals the next batch after end and moves end past it; how many it sealed.
std::optional<qint64> sealAfter(const QSqlDatabase& db, ChainEnd& end, QString* error) {
    const auto pending = readChangesAfter(db, end.id, kSealBatch, error);
    if (!pending)
        return std::nullopt;
    if (pending->empty())
        return 0;
    QSqlQuery q(db);
    if (!prepare(q, QStringLiteral("UPDATE %1 SET \"SEAL\" = ? WHERE \"ENTRY_ID\" = ?").arg(quoted(kChangeLogTable)),
                 error))
        return std::nullopt;
    for (const ChangeEntry& e : *pending) {
        // Each seal takes in the one before: after entry 4, entry 5 is sealed with 4's seal and
        // entry 6 with 5's. The entries must therefore come in ENTRY_ID order with none left out.
        end.seal = sealOf(end.seal, e);
        q.addBindValue(end.seal);
        q.addBindValue(e.id());
        if (!execute(q, error))
            return std::nullopt;
    }
    end.id = pending->back().id();
    return static_cast<qint64>(pending->size());
}

const char* sqliteText(sqlite3_value* v) { return reinterpret_cast<const char*>(sqlite3_value_text(v)); }

// A table's digests, one per field, their hashing spread over threads: the
// statement's thread reads each row's values and joins their bytes into chunks,
// hashed by others while it reads on. A sum modulo 2^64 does not depend on the order
// of its terms, so each digest is the one hashing in a row gives. At most a few
// chunks wait at a time: memory stays flat.
class DigestSums {
public:
    using Sums = std::vector<ValueDigest>;

    explicit DigestSums(std::size_t fields) : summed_(fields) {}
    void add(std::size_t field, QByteArrayView table, QByteArrayView key, QByteArrayView name, bool numeric,
             std::optional<double> number, QByteArrayView text) {
        appendDigestBytes(chunk_.bytes, table, key, name, numeric, number, text);
        // Only the end is kept, since a value starts where the one before it ended: values of 10
        // and 7 bytes are stored as ends 10 and 17, and sums cuts them out again as 0 to 10 and 10
        // to 17.
        chunk_.values.push_back({chunk_.bytes.size(), field});
        if (chunk_.values.size() == kValuesPerChunk)
            send();
    }
    // Hashes the last, partly filled chunk on the calling thread, then waits for the others. Call
    // it once, after the last add: the futures are used up here and summed_ does not keep their
    // sums.
    Sums total() {
        Sums sums = summed_;
        add(sums, chunk_.sums(sums.size()));
        for (auto& hashed : hashing_)
            add(sums, hashed.get());
        hashing_.clear();
        return sums;
    }

private:
    static constexpr std::size_t kValuesPerChunk = 8192;

    struct Chunk {
        struct Value {
            qsizetype end;  // of its bytes
            std::size_t field;
        };
        QByteArray bytes;  // the values' bytes, one after the other
        std::vector<Value> values;
        Sums sums(std::size_t fields) const {
            Sums s(fields);
            qsizetype from = 0;
            for (const Value& v : values) {
                s[v.field] += digestHashOf(QByteArrayView(bytes).sliced(from, v.end - from));
                from = v.end;
            }
            return s;
        }
    };

    static void add(Sums& to, const Sums& more) {
        for (std::size_t i = 0; i < to.size(); ++i)
            to[i] += more[i];
    }
    // hardware_concurrency may be 0 when the number is unknown, so it is held between 2 and 8, and
    // one is left for the statement's thread: 0 gives 1, 4 gives 3, 16 gives 7.
    static std::size_t mostHashing() {
        static const std::size_t most = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8) - 1;
        return most;
    }
    void send() {
        while (hashing_.size() >= mostHashing()) {
            add(summed_, hashing_.front().get());
            hashing_.pop_front();
        }
        // Shared, so that the catch below still has the bytes if no thread can be started. The
        // move leaves chunk_ in no defined state, hence the new Chunk further down.
        const auto sending = std::make_shared<const Chunk>(std::move(chunk_));
        try {
            hashing_.push_back(std::async(std::launch::async, [sending, fields = summed_.size()] {
                return sending->sums(fields);
            }));
        } catch (const std::system_error&) {
            add(summed_, sending->sums(summed_.size()));  // no thread to be had: hashed here
        }
        chunk_ = Chunk();
        chunk_.values.reserve(kValuesPerChunk);
    }

    Sums summed_;
    Chunk chunk_;
    std::deque<std::future<Sums>> hashing_;  // waited for by their destructors
};

// SQLite gives all rows of one aggregate the same zeroed memory and frees it without running
// destructors, so it holds a pointer and digestFinal deletes the object. The first row creates it
// and counts the fields from the arguments: 11 are 2 + 3 x 3, so three fields. With argc 0 no
// memory is made, and null means that no row came.
DigestSums* digestSumsOf(sqlite3_context* context, int argc) {
    auto** sums = static_cast<DigestSums**>(sqlite3_aggregate_context(context, argc > 0 ? sizeof(DigestSums*) : 0));
    if (!sums)
        return nullptr;
    if (!*sums && argc > 0)
        *sums = new DigestSums(static_cast<std::size_t>((argc - 2) / 3));
    return *sums;
}

QByteArrayView textOf(sqlite3_value* v) {
    const char* utf8 = sqliteText(v);  // before its length, as SQLite asks
    return utf8 ? QByteArrayView(utf8, sqlite3_value_bytes(v)) : QByteArrayView("");
}

// salary_digests(table, key, field, numeric, value, field, numeric, value, ...): each
// field's sum of its values' hashes over every row, as decimal text, the fields'
// sums in their order with a space between.
void digestStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    DigestSums* sums = argc < 2 ? nullptr : digestSumsOf(context, argc);
    if (!sums) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const QByteArrayView table = textOf(argv[0]), key = textOf(argv[1]);
    for (int i = 2; i + 2 < argc; i += 3) {
        sqlite3_value* value = argv[i + 2];
        // Read before textOf converts the value: SQLite leaves the type undefined after a
        // conversion.
        const int type = sqlite3_value_type(value);
        // A NULL adds nothing, so a field that is NULL in every row ends with the sum 0.
        if (type == SQLITE_NULL)
            continue;
        const auto field = static_cast<std::size_t>((i - 2) / 3);
        const bool numeric = sqlite3_value_int(argv[i + 1]) != 0;
        // A stored number goes in as a double, so the integer 5 and the float 5.0 count the same.
        // Text in a numeric field goes in as text but is still marked numeric.
        if (numeric && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
            sums->add(field, table, key, textOf(argv[i]), true, sqlite3_value_double(value), {});
        else
            sums->add(field, table, key, textOf(argv[i]), numeric, std::nullopt, textOf(value));
    }
}

// SQLite also calls this when no row came or the statement ended early, so the sums are freed then
// too; deleting null does nothing.
void digestFinal(sqlite3_context* context) {
    DigestSums* sums = digestSumsOf(context, 0);
    QByteArrayList texts;
    if (sums)
        for (const ValueDigest d : sums->total())
            texts << QByteArray::number(d);
    delete sums;
    const QByteArray text = texts.join(' ');
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Two arguments come first, then three for each field, so two fields make 8. The sums return in
// the order of fields, by which readTableDigests matches them to names. Where an employee has many
// rows, the row id is the key, as NAME would not tell them apart.
QString tableDigestSql(const TableDef& t, const std::vector<FieldDef>& fields) {
    const QString keyColumn = quoted(t.manyPerEmployee ? kRowIdColumn : "NAME");
    QStringList arguments{sqlLiteral(QLatin1String(t.name)), keyColumn};
    for (const FieldDef& f : fields)
        arguments << sqlLiteral(QLatin1String(f.name)) << QString::number(digestedAsNumber(f) ? 1 : 0) << quoted(f.name);
    return QStringLiteral("SELECT salary_digests(%1) FROM %2").arg(arguments.join(QStringLiteral(", ")), quoted(t.name));
}

}  // namespace

QStringList SqliteEngine::changeLogSchemaSql(const QString&, int layout) const {
    return sqliteChangeLogSchemaSql(rowIdColumnDefinition(quoted("ENTRY_ID")), layout);
}

QStringList SqliteEngine::replaceChangeLogTriggersSql(const TableDef& table, int layout) const {
    return sqliteReplaceChangeLogTriggersSql(table, layout);
}

QString SqliteEngine::maskedChangeLogViewSql(const QString& reveal) const { return sqliteMaskedChangeLogViewSql(reveal); }

// The old row goes first, so that the triggers cannot pick up an earlier writer's name or BULK
// mark.
bool SqliteEngine::setChangeContext(QSqlQuery& q, const ChangeContext& context, QString* error) const {
    const QString table = quoted(kChangeContextTable);
    return run(q, QStringLiteral("DELETE FROM %1").arg(table), {}, error) &&
           run(q, QStringLiteral("INSERT INTO %1 (\"OS_USER\", \"SOURCE\", \"BULK\") VALUES (?, ?, ?)").arg(table),
               {context.osUser, context.source, context.bulk ? 1 : 0}, error);
}

// Without a context row the triggers log 'unknown' for user and source and take the writer as not
// bulk.
bool SqliteEngine::clearChangeContext(QSqlQuery& q, QString* error) const {
    return run(q, QStringLiteral("DELETE FROM %1").arg(quoted(kChangeContextTable)), {}, error);
}

bool SqliteEngine::logSummary(QSqlQuery& q, const ChangeContext& context, const QString& text, QString* error) const {
    return run(q,
               QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"ACTION\", \"NEW_VALUE\") "
                              "VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?, ?, 'summary', ?)")
                   .arg(quoted(kChangeLogTable)),
               {context.osUser, context.source, text}, error);
}

bool SqliteEngine::takeWriteSnapshot(QSqlQuery&, QString*) const { return true; }
bool SqliteEngine::takeReadSnapshot(QSqlQuery&, QString*) const { return true; }

bool SqliteEngine::readsChangeLogInFull(const Store& store) const { return store.actingUserReadsPersonal(); }

bool SqliteEngine::writerReadsLog() const { return true; }

// Opens no transaction itself, so the seals share the fate of the one the caller has open. end is
// looked up when empty and then carried on. 0 means that nothing was left to seal, nullopt a
// failure.
std::optional<qint64> SqliteEngine::sealBatch(const QSqlDatabase& db, std::optional<ChainEnd>& end,
                                              QString* error) const {
    if (!end && !(end = chainEnd(db, error)))
        return std::nullopt;
    return sealAfter(db, *end, error);
}

std::optional<qint64> SqliteEngine::sealBacklogBatch(const QSqlDatabase& db, std::optional<ChainEnd>& end,
                                                     QString* error) const {
    if (!end && !(end = chainEnd(db, error)))
        return std::nullopt;
    // The entry after the chain's end: none, or unsealed while no other writer has
    // sealed since (entries are sealed in order).
    QSqlQuery q(db);
    const QString next = QStringLiteral("SELECT \"SEAL\" FROM %1 WHERE \"ENTRY_ID\" > ? ORDER BY \"ENTRY_ID\" LIMIT 1")
                             .arg(quoted(kChangeLogTable));
    if (!run(q, next, {end->id}, error))
        return std::nullopt;
    if (!q.next())
        return 0;
    q.finish();
    WriteTransaction tx(db, *this);
    // Asked again inside the transaction, as another writer may have sealed since. With end at 100
    // and entries up to 150 sealed meanwhile, entry 101 has a seal, so the end is read anew as 150
    // and the batch starts after it.
    if (!tx.begin(error) || !run(q, next, {end->id}, error))
        return std::nullopt;
    if (q.next() && !q.isNull(0) && !(end = chainEnd(db, error)))
        return std::nullopt;
    q.finish();
    // A copy, so that end still names what is stored if the sealing or the commit fails.
    ChainEnd after = *end;
    const auto batch = sealAfter(db, after, error);
    if (!batch || !tx.commit(error))
        return std::nullopt;
    end = after;
    return batch;
}

qint64 SqliteEngine::sealBatchSize() const { return kSealBatch; }

bool SqliteEngine::sealInBatches(QSqlQuery&, QString*) const { return true; }

// SQLite keeps functions per connection, so each connection that reads digests needs this call. -1
// allows any number of arguments, as tables differ in their fields. Without a handle nothing is
// registered, and the digest SELECT then fails on an unknown function.
void SqliteEngine::addDigestFunction(const QSqlDatabase& db) const {
    if (sqlite3* handle = sqliteHandle(db))
        sqlite3_create_function_v2(handle, "salary_digests", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                   digestStep, digestFinal, nullptr);
}

bool SqliteEngine::readTableDigests(QSqlQuery& q, const TableDef& table, int layout,
                                    std::map<QString, quint64>* digests, QString* error) const {
    const auto fields = digestedFields(table, layout);
    if (!run(q, tableDigestSql(table, fields), {}, error) || !q.next())
        return false;
    // Of an empty table: no sums.
    const QStringList sums = q.value(0).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (std::size_t c = 0; c < fields.size(); ++c)
        (*digests)[QString::fromLatin1(fields[c].name)] =
            c < static_cast<std::size_t>(sums.size()) ? sums[static_cast<qsizetype>(c)].toULongLong() : 0;
    return true;
}

// Computes the digests after the change itself, so the writes must be done before the call. before
// must follow the order of tables(), as one index picks the name and both digests. Equal digests
// are logged too.
bool SqliteEngine::logDigests(const QSqlDatabase& db, const ChangeContext& context,
                              const std::array<std::map<QString, quint64>, 3>& before, QString* error) const {
    QSqlQuery q(db);
    const auto after = tableDigests(q, *this, currentSchemaVersion(), error);
    if (!after)
        return false;
    const QString sql =
        QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"TABLE_NAME\", \"ACTION\", "
                       "\"OLD_VALUE\", \"NEW_VALUE\") VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?, ?, ?, "
                       "'%2', ?, ?)")
            .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const QString table = QString::fromLatin1(tables()[i].name);
        if (!run(q, sql, {context.osUser, context.source, table, digestText(before[i]), digestText((*after)[i])},
                 error))
            return false;
    }
    return true;
}

bool SqliteEngine::keepDigestFunctions(QSqlQuery&, QString*) const { return true; }

// Leaves two placeholders to bind: the table's name, then its digest text. OLD_VALUE is not set,
// as a baseline has nothing before it.
QString SqliteEngine::digestBaselineSql() const {
    return QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"SOURCE\", \"TABLE_NAME\", \"ACTION\", \"NEW_VALUE\") "
                          "VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 'upgrade', ?, '%2', ?)")
        .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
}

// Reads one SELECT through and cuts it into pages. At pageSize 10, 25 rows come as 10, 10 and 5,
// but 20 rows as 10, 10 and an empty page, and no rows as one empty page, so page must accept an
// empty vector. pageSize must be above 0, or the loop ends only when page ends it. If page returns
// false, setting *error is up to page.
bool SqliteEngine::forEachPage(const QSqlDatabase& db, const QString&, const QString& select,
                               const QVariantList& values, int pageSize,
                               const std::function<bool(const std::vector<QSqlRecord>& rows, bool* stop)>& page,
                               QString* error) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, select, values, error))
        return false;
    for (bool stop = false; !stop;) {
        std::vector<QSqlRecord> rows;
        // The size is tested before next(): the other way round, a row would be fetched and
        // dropped at each full page.
        while (static_cast<int>(rows.size()) < pageSize && q.next())
            rows.push_back(q.record());
        if (!page(rows, &stop))
            return false;
        stop = stop || static_cast<int>(rows.size()) < pageSize;
    }
    return true;
}

QString SqliteEngine::changeChannel(const QSqlDatabase&) const { return {}; }

// The number changes when another connection commits to the file, not through this connection's
// own commits, so it is of use only beside an earlier value from the same connection.
std::optional<qint64> SqliteEngine::dataVersion(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

}  // namespace salary::model::sqlite
