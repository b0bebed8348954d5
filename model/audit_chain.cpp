#include "audit_chain.h"

#include "change_log_sql.h"
#include "seal_batch_steps.h"
#include "sql_names.h"
#include "sql_query.h"
#include "write_transaction.h"

#include <QCryptographicHash>

namespace salary::model {

// Each column as "-" when NULL, else its length in UTF-8 bytes, ":" and its text, so
// that no two different entries give the same material. PostgreSQL's
// salary_seal_change_log (seal_batch_steps.cpp) computes the same.
QString sealOf(const QString& previousSeal, const ChangeEntry& entry) {
    QByteArray material = previousSeal.toUtf8() + '\n';
    for (const auto& column : entry.columns) {
        if (!column) {
            material += '-';
            continue;
        }
        const QByteArray text = column->toUtf8();
        material += QByteArray::number(text.size()) + ':' + text;
    }
    return QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex());
}

namespace {

// Small enough that a batch's entries take a few megabytes and its transaction holds
// the write lock for a moment only.
constexpr qint64 kSealBatch = 10'000;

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
std::optional<qint64> sealBatch(const QSqlDatabase& db, ChainEnd& end, QString* error) {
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
        end.seal = sealOf(end.seal, e);
        q.addBindValue(end.seal);
        q.addBindValue(e.id());
        if (!execute(q, error))
            return std::nullopt;
    }
    end.id = pending->back().id();
    return static_cast<qint64>(pending->size());
}

// PostgreSQL's sealing function seals a batch a call.
std::optional<qint64> sealPgBatch(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT salary_seal_change_log()"), {}, error))
        return std::nullopt;
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 fullBatch(SqlDialect dialect) { return dialect == SqlDialect::Postgres ? kPgSealBatch : kSealBatch; }

}  // namespace

bool sealPending(const QSqlDatabase& db, SqlDialect dialect, QString* error, qint64* sealed) {
    std::optional<ChainEnd> end;
    if (dialect == SqlDialect::Sqlite && !(end = chainEnd(db, error)))
        return false;
    qint64 total = 0;
    for (;;) {
        const auto batch = dialect == SqlDialect::Postgres ? sealPgBatch(db, error) : sealBatch(db, *end, error);
        if (!batch)
            return false;
        total += *batch;
        if (*batch < fullBatch(dialect))
            break;
    }
    if (sealed)
        *sealed = total;
    return true;
}

BacklogSealer::BacklogSealer(QSqlDatabase db, SqlDialect dialect) : db_(std::move(db)), dialect_(dialect) {}

std::optional<qint64> BacklogSealer::sealNextBatch(QString* error) {
    if (dialect_ == SqlDialect::Postgres) {
        WriteTransaction tx(db_, dialect_);
        if (!tx.begin(error))
            return std::nullopt;
        const auto batch = sealPgBatch(db_, error);
        if (!batch || !tx.commit(error))
            return std::nullopt;
        return batch;
    }
    if (!end_ && !(end_ = chainEnd(db_, error)))
        return std::nullopt;
    // The entry after the chain's end: none, or unsealed while no other writer has
    // sealed since (entries are sealed in order).
    QSqlQuery q(db_);
    const QString next = QStringLiteral("SELECT \"SEAL\" FROM %1 WHERE \"ENTRY_ID\" > ? ORDER BY \"ENTRY_ID\" LIMIT 1")
                             .arg(quoted(kChangeLogTable));
    if (!run(q, next, {end_->id}, error))
        return std::nullopt;
    if (!q.next())
        return 0;
    q.finish();
    WriteTransaction tx(db_, dialect_);
    if (!tx.begin(error) || !run(q, next, {end_->id}, error))
        return std::nullopt;
    if (q.next() && !q.isNull(0) && !(end_ = chainEnd(db_, error)))
        return std::nullopt;
    q.finish();
    ChainEnd end = *end_;
    const auto batch = sealBatch(db_, end, error);
    if (!batch || !tx.commit(error))
        return std::nullopt;
    end_ = end;
    return batch;
}

bool BacklogSealer::done(qint64 batch) const { return batch < fullBatch(dialect_); }

bool sealBacklog(const QSqlDatabase& db, SqlDialect dialect, QString* error, qint64* sealed) {
    if (sealed)
        *sealed = 0;
    BacklogSealer sealer(db, dialect);
    for (;;) {
        const auto batch = sealer.sealNextBatch(error);
        if (!batch)
            return false;
        if (sealed)
            *sealed += *batch;
        if (sealer.done(*batch))
            return true;
    }
}

std::optional<qint64> lastEntryId(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT max(\"ENTRY_ID\") FROM %1").arg(quoted(kChangeLogTable)), {}, error))
        return std::nullopt;
    return q.next() ? q.value(0).toLongLong() : 0;
}

ChainChecker::ChainChecker(QString expectedHead) : expectedHead_(std::move(expectedHead)) {
    check_.headFound = expectedHead_.isEmpty();
}

void ChainChecker::add(const ChangeEntry& e) {
    ++check_.entries;
    if (!e.seal) {
        ++check_.unsealed;
        previousUnsealed_ = true;
        return;
    }
    if (!check_.brokenEntry && (previousUnsealed_ || sealOf(previous_, e) != *e.seal))
        check_.brokenEntry = e.id();
    previous_ = *e.seal;
    previousUnsealed_ = false;
    check_.head = previous_;
    if (previous_ == expectedHead_)
        check_.headFound = true;
}

std::optional<ChainCheck> checkChain(const QSqlDatabase& db, const QString& expectedHead, QString* error) {
    ChainChecker checker(expectedHead);
    if (!forEachLoggedChange(db, 0, [&checker](const ChangeEntry& e) { checker.add(e); }, error))
        return std::nullopt;
    return checker.result();
}

}  // namespace salary::model
