/*
 * Seals the change log as a hash chain and checks it. Each seal is a SHA-256 over the seal before
 * it and the entry's columns, so a changed entry no longer matches its own seal. The engine writes
 * seals in batches, which sealPending and BacklogSealer repeat until one comes back short.
 * ChainChecker takes the entries one by one, in log order, and recomputes each seal.
 */
#include "audit_chain.h"

#include "change_log_sql.h"
#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store.h"

#include <QCryptographicHash>

namespace salary::model {

// Each column as "-" when NULL, else its length in UTF-8 bytes, ":" and its text, so
// that no two different entries give the same material. PostgreSQL's
// salary_seal_change_log (seal_batch_steps.h) computes the same.
QString sealOf(const QString& previousSeal, const ChangeEntry& entry) {
    // Columns "ab", NULL and "" add "2:ab-0:", so NULL and empty text stay distinct. Changing this
    // format would make seals already stored fail the check.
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

bool sealPending(const QSqlDatabase& db, const Engine& engine, QString* error, qint64* sealed) {
    std::optional<ChainEnd> end;
    qint64 total = 0;
    for (;;) {
        const auto batch = engine.sealBatch(db, end, error);
        if (!batch)
            return false;
        total += *batch;
        // A short batch means nothing is left. With a batch size of 100, 250 entries take batches
        // of 100, 100 and 50, while 200 take a third, empty one.
        if (*batch < engine.sealBatchSize())
            break;
    }
    if (sealed)
        *sealed = total;
    return true;
}

BacklogSealer::BacklogSealer(QSqlDatabase db, const Engine& engine) : db_(std::move(db)), engine_(engine) {}
BacklogSealer::BacklogSealer(const Store& store) : BacklogSealer(store.database(), store.engine()) {}

std::optional<qint64> BacklogSealer::sealNextBatch(QString* error) { return engine_.sealBacklogBatch(db_, end_, error); }

bool BacklogSealer::done(qint64 batch) const { return batch < engine_.sealBatchSize(); }

bool sealBacklog(const QSqlDatabase& db, const Engine& engine, QString* error, qint64* sealed) {
    if (sealed)
        *sealed = 0;
    BacklogSealer sealer(db, engine);
    for (;;) {
        const auto batch = sealer.sealNextBatch(error);
        if (!batch)
            return false;
        // Added batch by batch, so after a failure it still holds what earlier batches sealed;
        // sealPending sets its count only on success.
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
    // max() over an empty table gives one row holding NULL, which toLongLong turns into 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

ChainChecker::ChainChecker(QString expectedHead) : expectedHead_(std::move(expectedHead)) {
    // With no head expected there is none to look for, so it counts as found from the start.
    check_.headFound = expectedHead_.isEmpty();
}

void ChainChecker::add(const ChangeEntry& e) {
    ++check_.entries;
    if (!e.seal) {
        ++check_.unsealed;
        previousUnsealed_ = true;
        return;
    }
    // Only the first break is kept. A sealed entry right after an unsealed one is a break too:
    // with 1 sealed, 2 unsealed and 3 sealed, brokenEntry is 3.
    if (!check_.brokenEntry && (previousUnsealed_ || sealOf(previous_, e) != *e.seal))
        check_.brokenEntry = e.id();
    // Goes on from the stored seal, not the recomputed one, so each later entry is judged against
    // the seal actually before it.
    previous_ = *e.seal;
    previousUnsealed_ = false;
    check_.head = previous_;
    if (previous_ == expectedHead_)
        check_.headFound = true;
}

std::optional<ChainCheck> checkChain(const QSqlDatabase& db, const QString& expectedHead, QString* error) {
    ChainChecker checker(expectedHead);
    // Nullopt means that the log could not be read; a broken chain is still a result.
    if (!forEachLoggedChange(db, 0, [&checker](const ChangeEntry& e) { checker.add(e); }, error))
        return std::nullopt;
    return checker.result();
}

}  // namespace salary::model
