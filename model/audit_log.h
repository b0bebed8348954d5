#pragma once

#include "audit_chain.h"
#include "change_context.h"
#include "change_entries.h"
#include "digest_check.h"

#include <QString>

#include <optional>
#include <vector>

namespace salary::model {

class Store;

// The store's change log as the audit reads, checks and seals it, on the store's own
// connection.
class AuditLog {
public:
    explicit AuditLog(const Store& store) : store_(store) {}

    // The chain, as checkChain checks it.
    std::optional<ChainCheck> checkChain(const QString& expectedHead, QString* error) const;
    // Seals every entry left unsealed, the backlog first and then in one logged write
    // of context; how many.
    std::optional<qint64> sealAll(const ChangeContext& context, QString* error) const;
    // The tables' entered values against what the log leads to (digest_check.h).
    std::optional<std::vector<DigestMismatch>> checkValueDigests(QString* error) const;
    // Every entry, in full and oldest first.
    bool forEachEntry(const EachChange& each, QString* error) const;

private:
    const Store& store_;
};

}  // namespace salary::model
