#pragma once

#include "change_entries.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace salary::model {

class Engine;
class Store;

// The seal of an entry: SHA-256, in lower-case hex, over the seal of the entry before
// it ("" for the first) and the entry's own columns.
QString sealOf(const QString& previousSeal, const ChangeEntry& entry);

// Inside a write transaction: seals every entry after the last sealed one, in order,
// a batch at a time; *sealed, when given, is how many.
bool sealPending(const QSqlDatabase& db, const Engine& engine, QString* error, qint64* sealed = nullptr);

// Where the chain ends: the last sealed entry's ENTRY_ID (0 when none is) and seal.
struct ChainEnd {
    qint64 id = 0;
    QString seal;
};

// Outside a transaction: seals what other writers left unsealed (the sqlite3 shell, a
// bulk change), a batch to each short write transaction of its own, so that the
// writes that follow seal only their own entries and no desktop waits long for it.
// Between batches other writers go on; a window seals a batch at a time while it is
// used.
class BacklogSealer {
public:
    BacklogSealer(QSqlDatabase db, const Engine& engine);
    explicit BacklogSealer(const Store& store);
    // How many entries the next batch sealed; nullopt with *error set when it failed.
    std::optional<qint64> sealNextBatch(QString* error);
    // Whether a batch that sealed this many left nothing after it.
    bool done(qint64 batch) const;

private:
    QSqlDatabase db_;
    const Engine& engine_;
    std::optional<ChainEnd> end_;  // SQLite: kept from batch to batch
};

// The whole backlog, a batch at a time; *sealed, when given, is how many.
bool sealBacklog(const QSqlDatabase& db, const Engine& engine, QString* error, qint64* sealed = nullptr);
// The newest entry's ENTRY_ID, 0 for an empty log.
std::optional<qint64> lastEntryId(const QSqlDatabase& db, QString* error);

// What a check of the chain found. Unsealed entries are reported, not broken; an
// entry is broken when its seal does not follow from the entry before it and its own
// columns, or when it is sealed after an unsealed one.
struct ChainCheck {
    qint64 entries = 0;
    qint64 unsealed = 0;
    std::optional<qint64> brokenEntry;  // the first broken entry's ENTRY_ID
    QString head;                       // the latest seal; empty when none
    bool headFound = true;              // whether the seal asked for is in the chain
    bool intact() const { return !brokenEntry && headFound; }
};

// Checks the chain one entry at a time, in ENTRY_ID order. expectedHead: a seal noted
// earlier, which must still be in the chain (a log cut short after it has lost it);
// empty to check no head.
class ChainChecker {
public:
    explicit ChainChecker(QString expectedHead);
    void add(const ChangeEntry& entry);
    const ChainCheck& result() const { return check_; }

private:
    QString expectedHead_;
    ChainCheck check_;
    QString previous_;
    bool previousUnsealed_ = false;
};

// The whole log of a store, read a row at a time; nullopt with *error set when it
// cannot be read.
std::optional<ChainCheck> checkChain(const QSqlDatabase& db, const QString& expectedHead, QString* error);

}  // namespace salary::model
