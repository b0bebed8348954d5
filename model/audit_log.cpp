/*
 * Runs the audit's checks, sealing and listing on one store by passing the store's own connection
 * to the free functions that do the work.
 */
#include "audit_log.h"

#include "change_log.h"
#include "store.h"

namespace salary::model {

std::optional<ChainCheck> AuditLog::checkChain(const QString& expectedHead, QString* error) const {
    return model::checkChain(store_.database(), expectedHead, error);
}

std::optional<qint64> AuditLog::sealAll(const ChangeContext& context, QString* error) const {
    LoggedWrite tx(store_.database(), store_.engine(), context);
    qint64 before = 0, pending = 0;
    // The backlog comes first because sealBacklog runs transactions of its own and so cannot run
    // inside tx; sealPending then seals what is still unsealed. With 300 and then 2, the result is
    // 302.
    if (!sealBacklog(store_.database(), store_.engine(), error, &before) || !tx.begin(error) ||
        !sealPending(store_.database(), store_.engine(), error, &pending) || !tx.commit(error))
        return std::nullopt;
    return before + pending;
}

std::optional<std::vector<DigestMismatch>> AuditLog::checkValueDigests(QString* error) const {
    return model::checkValueDigests(store_.database(), store_.engine(), error);
}

bool AuditLog::forEachEntry(const EachChange& each, QString* error) const {
    return forEachLoggedChange(store_.database(), 0, each, error);
}

}  // namespace salary::model
