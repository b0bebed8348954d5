/*
 * Chains the change-log entries by hash, so that an entry altered after sealing no longer matches
 * its seal. sealPending carries the chain on from the last sealed entry, and ChainChecker
 * recomputes it with the same sealOf while the log is read in order. Any change to what sealOf
 * hashes therefore makes seals already stored fail the check.
 */
#include "audit_chain.h"

#include "change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"

#include <QCryptographicHash>

namespace salary::model {

// Each column as "-" when NULL, else its length in UTF-8 bytes, ":" and its text, so
// that no two different entries give the same material. PostgreSQL's
// salary_seal_change_log computes the same.
QString sealOf(const QString& previousSeal, const ChangeEntry& entry) {
    // After the previous seal and a newline, the columns "ab" and NULL add "2:ab-". The lengths
    // keep "a", "b" ("1:a1:b") apart from "ab", "" ("2:ab0:").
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

bool sealPending(const QSqlDatabase& db, SqlDialect dialect, QString* error, qint64* sealed) {
    QSqlQuery q(db);
    if (dialect == SqlDialect::Postgres) {
        if (!run(q, QStringLiteral("SELECT salary_seal_change_log()"), {}, error))
            return false;
        if (sealed)
            *sealed = q.next() ? q.value(0).toLongLong() : 0;
        return true;
    }
    const QString log = quoted(kChangeLogTable);
    if (!run(q,
             QStringLiteral("SELECT \"ENTRY_ID\", \"SEAL\" FROM %1 WHERE \"SEAL\" IS NOT NULL "
                            "ORDER BY \"ENTRY_ID\" DESC LIMIT 1")
                 .arg(log),
             {}, error))
        return false;
    // With nothing sealed yet, 0 and an empty seal start the chain at the first entry.
    qint64 lastSealed = 0;
    QString previous;
    if (q.next()) {
        lastSealed = q.value(0).toLongLong();
        previous = q.value(1).toString();
    }
    q.finish();
    const auto pending = readAllChanges(db, lastSealed, error);
    if (!pending)
        return false;
    if (sealed)
        *sealed = static_cast<qint64>(pending->size());
    // The count is set before the updates run, so it holds only if this returns true.
    if (pending->empty())
        return true;
    if (!prepare(q, QStringLiteral("UPDATE %1 SET \"SEAL\" = ? WHERE \"ENTRY_ID\" = ?").arg(log), error))
        return false;
    for (const ChangeEntry& e : *pending) {
        previous = sealOf(previous, e);
        q.addBindValue(previous);
        q.addBindValue(e.id());
        if (!execute(q, error))
            return false;
    }
    return true;
}

ChainChecker::ChainChecker(QString expectedHead) : expectedHead_(std::move(expectedHead)) {
    // With no head asked for, it counts as found from the start.
    check_.headFound = expectedHead_.isEmpty();
}

void ChainChecker::add(const ChangeEntry& e) {
    ++check_.entries;
    if (!e.seal) {
        ++check_.unsealed;
        previousUnsealed_ = true;
        return;
    }
    // Keeps the first break only. With entry 2 unsealed between sealed 1 and 3, entry 3 is the
    // broken one; checking then goes on from the seal stored in 3.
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
