/*
 * Keeps and reads the change log on PostgreSQL, leaving sealing and digests to functions stored in
 * the database. The exclusive lock on the order table ties the parts together: setChangeContext,
 * the sealing function and keepDigestFunctions each take it and hold it until their transaction
 * ends, so they run one after another. sealInBatches installs the sealing function that sealBatch
 * and sealBacklogBatch call, and keepDigestFunctions installs those behind readTableDigests and
 * logDigests. Locks, settings, snapshots and cursors here last for one transaction, so the caller
 * must have it open, except for sealBacklogBatch, which opens its own.
 */
#include "postgres_engine.h"

#include "postgres_change_log_sql.h"

#include "model/audit_chain.h"
#include "model/change_log_sql.h"
#include "model/seal_batch_steps.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/store.h"
#include "store_identity.h"
#include "model/value_digest.h"
#include "model/write_transaction.h"

#include <QSqlRecord>

namespace salary::model::postgres {
namespace {

// PostgreSQL's sealing function seals a batch a call.
std::optional<qint64> sealABatch(const QSqlDatabase& db, QString* error) {
    // The count is of entries sealed by this call, 0 when there was nothing to seal; nullopt means
    // that the call failed.
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT salary_seal_change_log()"), {}, error))
        return std::nullopt;
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The values a statement of the program's would bind, written into it: the names and
// numbers of the program's own.
QString withValues(const QString& sql, const QVariantList& values) {
    // Takes the values in order, one for each question mark, and leaves marks beyond the last
    // value as they are. A mark inside a literal or a quoted name would use up a value too, so sql
    // must hold none there. A value that is not a string is written as a whole number: "A" = ? AND
    // "B" > ? with the text x and 5 becomes "A" = 'x' AND "B" > 5.
    QString written;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c != u'?' || next >= values.size()) {
            written += c;
            continue;
        }
        const QVariant& v = values[next++];
        written += v.typeId() == QMetaType::QString ? sqlLiteral(v.toString()) : QString::number(v.toLongLong());
    }
    return written;
}

}  // namespace

QStringList PostgresEngine::changeLogSchemaSql(const QString& schema, int layout) const {
    return pgChangeLogSchemaSql(schema, layout);
}

QStringList PostgresEngine::replaceChangeLogTriggersSql(const TableDef& table, int layout) const {
    return pgReplaceChangeLogTriggersSql(table, layout);
}

QString PostgresEngine::maskedChangeLogViewSql(const QString& reveal) const { return pgMaskedChangeLogViewSql(reveal); }

// Needs an open transaction: LOCK TABLE is refused outside one, and the true passed to set_config
// drops each setting when the transaction ends. The bulk mark comes last, once the lock is held
// and the settings are made.
bool PostgresEngine::setChangeContext(QSqlQuery& q, const ChangeContext& context, QString* error) const {
    // The lock that orders the log's writers, taken before any row is read or locked.
    return run(q, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(kChangeOrderTable)), {}, error) &&
           run(q, QStringLiteral("SELECT set_config('salary.os_user', ?, true), set_config('salary.source', ?, true)"),
               {context.osUser, context.source}, error) &&
           (!context.bulk || run(q, QStringLiteral("SELECT salary_begin_bulk()"), {}, error));
}

// The settings end with the transaction.
bool PostgresEngine::clearChangeContext(QSqlQuery&, QString*) const { return true; }

bool PostgresEngine::logSummary(QSqlQuery& q, const ChangeContext&, const QString& text, QString* error) const {
    return run(q, QStringLiteral("SELECT salary_log_summary(?)"), {text}, error);
}

bool PostgresEngine::takeWriteSnapshot(QSqlQuery& q, QString* error) const {
    // PostgreSQL accepts this only before the first query of a transaction. The snapshot itself is
    // taken by that first query, and a later update of a row that another transaction has changed
    // since then fails instead of overwriting it.
    return run(q, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), {}, error);
}

bool PostgresEngine::takeReadSnapshot(QSqlQuery& q, QString* error) const {
    // The same rule of coming first holds here. All reads of the transaction see one state of the
    // store, and READ ONLY makes the server refuse writes to its tables.
    return run(q, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"), {}, error);
}

// The server decides too: a role that was not given the log itself reads the masked
// view, whatever the access table says of its user.
bool PostgresEngine::readsChangeLogInFull(const Store& store) const {
    // Both answers must be yes. This one comes first, as it can settle the matter without the
    // privilege query below.
    if (!store.actingUserMayUpdate())
        return false;
    QSqlQuery q(store.database());
    QString error;
    // The name goes in quoted because the server parses this text as an identifier and would fold
    // an unquoted one to lower case.
    if (!run(q, QStringLiteral("SELECT has_table_privilege(?, 'SELECT')"), {quoted(kChangeLogTable)}, &error) ||
        !q.next()) {
        // A question that fails counts as a no, so the reader gets the masked view; the cause goes
        // to the program's log, as the caller has no error to receive.
        qCWarning(storeLog) << "asking for the right to read the change log failed:" << error;
        return false;
    }
    return q.value(0).toBool();
}

bool PostgresEngine::writerReadsLog() const { return false; }

std::optional<qint64> PostgresEngine::sealBatch(const QSqlDatabase& db, std::optional<ChainEnd>&,
                                                QString* error) const {
    // The chain end passed in is not used: the server's function finds the end from its own table.
    // This runs in the caller's transaction, which keeps the order lock until it ends.
    return sealABatch(db, error);
}

std::optional<qint64> PostgresEngine::sealBacklogBatch(const QSqlDatabase& db, std::optional<ChainEnd>&,
                                                       QString* error) const {
    // One transaction for each batch, so the order lock is released between batches and waiting
    // writers can get in.
    WriteTransaction tx(db, *this);
    if (!tx.begin(error))
        return std::nullopt;
    const auto batch = sealABatch(db, error);
    // The count is returned only once the commit has succeeded, so a batch that was not kept is
    // never reported as sealed.
    if (!batch || !tx.commit(error))
        return std::nullopt;
    return batch;
}

// The same constant is the LIMIT in the function that sealInBatches writes, so no call seals more
// than this.
qint64 PostgresEngine::sealBatchSize() const { return kPgSealBatch; }

bool PostgresEngine::sealInBatches(QSqlQuery& q, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const PgTables t(schema);
    const QString log = t(kChangeLogTable), end = t("SALARY_CHANGE_LOG_SEALED");
    QStringList pieces;
    // The order of these columns is part of what is hashed: with another order, seals already
    // stored would no longer match their entries.
    for (const char* c : kChangeLogColumns)
        pieces << QStringLiteral("salary_seal_piece(%1::text)").arg(quoted(c));
    // The material is sealOf's in audit_chain.cpp. The chain goes on from the entry
    // kept as its end when that entry is sealed, else from the last sealed entry; an
    // entry found sealed already (by hand) is passed, and the chain goes on from it.
    const QString function =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION salary_seal_change_log() RETURNS bigint %1 AS $$ "
            "DECLARE last_id bigint; prev text; r record; n integer := 0; ids bigint[]; seals text[]; "
            "BEGIN LOCK TABLE %2 IN EXCLUSIVE MODE; "
            "SELECT l.\"ENTRY_ID\", l.\"SEAL\" INTO last_id, prev FROM %3 l JOIN %4 e ON e.\"ENTRY_ID\" = l.\"ENTRY_ID\" "
            "WHERE l.\"SEAL\" IS NOT NULL; "
            "IF NOT FOUND THEN "
            "SELECT \"ENTRY_ID\", \"SEAL\" INTO last_id, prev FROM %3 WHERE \"SEAL\" IS NOT NULL "
            "ORDER BY \"ENTRY_ID\" DESC LIMIT 1; "
            "END IF; "
            "last_id := coalesce(last_id, 0); prev := coalesce(prev, ''); "
            "FOR r IN SELECT \"ENTRY_ID\" AS id, \"SEAL\" AS seal, %5 AS material FROM %3 "
            "WHERE \"ENTRY_ID\" > last_id ORDER BY \"ENTRY_ID\" LIMIT %6 LOOP "
            "IF r.seal IS NOT NULL THEN prev := r.seal; "
            "ELSE prev := encode(sha256(convert_to(prev || E'\\n' || r.material, 'UTF8')), 'hex'); "
            "n := n + 1; ids[n] := r.id; seals[n] := prev; END IF; "
            "last_id := r.id; "
            "END LOOP; "
            "IF n > 0 THEN "
            "UPDATE %3 l SET \"SEAL\" = s.seal FROM unnest(ids, seals) AS s(id, seal) WHERE l.\"ENTRY_ID\" = s.id; "
            "END IF; "
            "UPDATE %4 SET \"ENTRY_ID\" = last_id WHERE \"ENTRY_ID\" IS DISTINCT FROM last_id; "
            "RETURN n; END $$")
            .arg(pgOwnersRights(schema), t(kChangeOrderTable), log, end, pieces.join(QStringLiteral(" || ")))
            .arg(kPgSealBatch);
    // The end table starts with exactly one row, 0 when nothing is sealed yet, because the
    // function only updates that row and never inserts one. With the end at 7 and entries 8 and 9
    // unsealed, 8 is hashed with the seal of 7 and 9 with the new seal of 8; the end moves to 9
    // and the call returns 2. In an empty log the chain begins from an empty previous seal.
    return runAll(q,
                  {QStringLiteral("CREATE TABLE %1 (\"ENTRY_ID\" BIGINT NOT NULL)").arg(end),
                   QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(end),
                   QStringLiteral("INSERT INTO %1 SELECT coalesce(max(\"ENTRY_ID\"), 0) FROM %2 WHERE \"SEAL\" IS NOT NULL")
                       .arg(end, log),
                   function},
                  error);
}

// Nothing to add to the connection: readTableDigests has the server compute the digests.
void PostgresEngine::addDigestFunction(const QSqlDatabase&) const {}

bool PostgresEngine::readTableDigests(QSqlQuery& q, const TableDef& table, int, std::map<QString, quint64>* digests,
                                      QString* error) const {
    const QString name = QString::fromLatin1(table.name);
    if (!run(q, QStringLiteral("SELECT salary_value_digests(?)"), {name}, error) || !q.next())
        return false;
    // The caller's map is replaced only after the whole text has been parsed; on failure it keeps
    // what it held.
    const auto read = digestsOf(q.value(0).toString());
    if (!read) {
        *error = QStringLiteral("the digests of %1 cannot be read.").arg(name);
        return false;
    }
    *digests = *read;
    return true;
}

// A function of the store's owner computes the digests after the write and writes the
// entries, and only in a bulk write of a holder of the update right.
bool PostgresEngine::logDigests(const QSqlDatabase& db, const ChangeContext&,
                                const std::array<std::map<QString, quint64>, 3>& before, QString* error) const {
    QSqlQuery q(db);
    // The maps are matched to tables by position, so before must be in the order of tables().
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!run(q, QStringLiteral("SELECT salary_log_digest(?, ?)"),
                 {QString::fromLatin1(tables()[i].name), digestText(before[i])}, error))
            return false;
    return true;
}

bool PostgresEngine::keepDigestFunctions(QSqlQuery& q, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    // The lock comes first, so no writer that goes through setChangeContext is at work while the
    // functions are replaced, and none starts until this transaction ends.
    return runAll(q,
                  QStringList{QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(kChangeOrderTable)),
                              pgValueDigestsFunctionSql(schema), pgLogDigestFunctionSql(schema)} +
                      holderFunctionsSql(QLatin1String(kDigestFunction)),
                  error);
}

QString PostgresEngine::digestBaselineSql() const {
    // Leaves two values to bind, the table's name and then its digest text. The aggregate yields
    // one row even from an empty log, where the entry number is 0 + 1 = 1. As the number is the
    // highest plus one, no other writer may add an entry at the same time.
    return QStringLiteral("INSERT INTO %1 (\"ENTRY_ID\", \"CHANGED_AT\", \"DB_USER\", \"SOURCE\", \"TABLE_NAME\", "
                          "\"ACTION\", \"NEW_VALUE\") SELECT coalesce(max(\"ENTRY_ID\"), 0) + 1, "
                          "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
                          "session_user, 'upgrade', ?, '%2', ? FROM %1")
        .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
}

bool PostgresEngine::forEachPage(const QSqlDatabase& db, const QString& cursor, const QString& select,
                                 const QVariantList& values, int pageSize,
                                 const std::function<bool(const std::vector<QSqlRecord>& rows, bool* stop)>& page,
                                 QString* error) const {
    QSqlQuery q(db);
    // The values are written into the text because DECLARE, unlike a plain SELECT, takes no bound
    // parameters. The cursor lives only as long as the transaction.
    if (!run(q, QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(cursor, withValues(select, values)), {},
             error))
        return false;
    for (bool stop = false; !stop;) {
        std::vector<QSqlRecord> rows;
        QSqlQuery fetch(db);
        fetch.setForwardOnly(true);
        if (!run(fetch, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(pageSize).arg(cursor), {}, error))
            return false;
        while (fetch.next())
            rows.push_back(fetch.record());
        // A false from the callback ends the reading with the cursor still open, to go with the
        // transaction, and any message is the callback's to set.
        if (!page(rows, &stop))
            return false;
        // A page that is not full is the last. With pages of 100, 250 rows come as 100, 100 and
        // 50, but 200 rows come as 100, 100 and an empty page, so the callback must accept no
        // rows. pageSize must be above 0, as no page is smaller than that.
        stop = stop || static_cast<int>(rows.size()) < pageSize;
    }
    return run(q, QStringLiteral("CLOSE %1").arg(cursor), {}, error);
}

QString PostgresEngine::changeChannel(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    // An empty name means that the call failed or gave no row; the reason is not passed on.
    if (!q.exec(QStringLiteral("SELECT salary_change_channel()")) || !q.next())
        return {};
    return q.value(0).toString();
}

std::optional<qint64> PostgresEngine::dataVersion(const QSqlDatabase&) const { return std::nullopt; }

}  // namespace salary::model::postgres
