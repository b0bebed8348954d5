/*
 * Opens a store in SQLite or PostgreSQL, answers queries about its employees and writes their
 * changes. Opening runs in a fixed order: the location is parsed, connect makes the connection,
 * and prepareSchema creates, upgrades or refuses the store; a failure at any point destroys the
 * half-opened Store. What the opening learns stays in Impl, where later calls read it: the engine,
 * the read-only state and the trigger findings. Record reads pass through Impl::read, which keeps
 * the latest failure in readError, and reads by position start from a block's first name when the
 * blocks are known. Writes by apply are checked in full before their transaction begins, and the
 * first refused row ends them all.
 */
#include "store.h"

#include "access.h"
#include "change_log.h"
#include "engine.h"
#include "name_find.h"
#include "name_positions.h"
#include "personal_values.h"
#include "record_check.h"
#include "row_sql.h"
#include "row_writer.h"
#include "schema_check.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store_location.h"
#include "store_opening.h"
#include "upgrade.h"
#include "upgrade_steps.h"
#include "write_results.h"
#include "write_transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <algorithm>
#include <atomic>

#include <sys/stat.h>

namespace salary::model {
namespace {

// Long enough for another program's store of one record, short enough for a user
// to wait through.
// A writer waits for another's write lock as long as a batch may hold it: a batch
// reads and computes first and holds the lock only for writing its results.
constexpr std::chrono::minutes kLockWait{10};

// Every store has a connection of its own: two forms, a batch command or a test may
// hold several stores open in one process.
QString uniqueConnectionName() {
    // Atomic, so that two threads opening stores at once still draw different numbers. The
    // increment comes before the use: the first name is salary-store-1.
    static std::atomic<quint64> next{0};
    return QStringLiteral("salary-store-%1").arg(++next);
}

// Quoted once and kept for the life of the process, so the reference stays valid for every caller.
const QString& nameColumn() {
    static const QString name = quoted("NAME");
    return name;
}

QString tableName(TableId id) { return quoted(table(id).name); }

}  // namespace

// State set while opening and read by the calls after it. The connection is held by name and
// looked up when needed, since Qt wants no QSqlDatabase handle left over when a connection is
// removed.
struct Store::Impl {
    // Empty until open names it; the destructor takes an empty name as nothing to close.
    QString connection;
    const Engine* engine = nullptr;  // the store's engine, loaded at open
    QString sqlitePath;  // empty on PostgreSQL
    bool readOnly = false;
    bool followingCopy = false;  // a server's hot standby: read-only, following its primary
    QStringList triggerFindings;  // found at open
    Presence presence = Presence::Any;
    bool absent = false;        // no store at the location, and none was to be created
    bool alreadyThere = false;  // a store at the location, where a new one was to be

    // The false keeps Qt from opening a closed connection as a side effect of the lookup. Handles
    // got this way share one connection, so a temporary one is enough for a query.
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    // Mutable because const reads set it: its text changes with each one that goes through read.
    mutable QString readError;
    // The engine is given its address in connect, and whileWaitingForLocks sets its callback only
    // later, so it must stay where it is while the connection lives.
    LockWait lockWait;  // how a write waits for another program's lock
    QString osUser = effectiveOsUser();
    QString changeSource = defaultChangeSource();

    // Made from the connection's name, so it is created after the name is set and let go before
    // the connection is removed.
    std::unique_ptr<NamePositions> positions;

    // opening: what the engine finds and keeps while the store opens.
    bool connect(const StoreLocation& where, StoreOpening& opening, QString* error);
    bool prepareSchema(const OpenRules& rules, QString* error);
    // Inside the upgrade's lock: whether this user may upgrade, and the copy of the
    // store as it was.
    bool beforeUpgrade(int layout, const OpenRules& rules, QString* error);

    // Runs a read, or says in the log why it could not.
    bool read(QSqlQuery& query, const QString& sql, const QVariantList& values) const;
    // The tail is what follows the table's name (WHERE, ORDER BY, LIMIT), and values are bound to
    // its question marks in order.
    std::optional<Record> oneRow(TableId table, const QString& tail, const QVariantList& values) const;
    qint64 count(const QString& tail, const QVariantList& values) const;
    // The names of the blocks, when they are of the name order as stored now.
    std::shared_ptr<const NamePositions::Marks> marks() const;
    // A read of the names from position index: after which name it starts (nothing:
    // at the first) and how many names it passes over.
    std::pair<std::optional<QString>, qint64> startOf(qint64 index) const;
    // "WHERE NAME >= ?" or nothing, with the bound values, for a read from position index.
    std::pair<QString, QVariantList> fromPosition(qint64 index, const QString& limit) const;
};

// Null when the version of the name order cannot be told or there are no names for that version.
// Callers must then do without blocks: startOf skips from the first name, and positionOf counts
// from it.
std::shared_ptr<const NamePositions::Marks> Store::Impl::marks() const {
    const auto version = model::nameOrderVersion(connection);
    return version ? positions->of(*version) : nullptr;
}

// With blocks of 1,000 names, index 2500 gives the name at position 2000 and 500 names to pass
// over. Without known blocks the whole index is passed over, which gives the same rows by a longer
// way.
std::pair<std::optional<QString>, qint64> Store::Impl::startOf(qint64 index) const {
    const auto known = marks();
    if (!known || known->names.empty())
        return {std::nullopt, index};
    // Held to the last known block, so that an index beyond the end stays inside the list. With
    // three blocks, index 5200 takes block 2 and passes over 3200 names, which finds no row if
    // fewer follow.
    const auto block = std::min<qint64>(index / NamePositions::kBlock, static_cast<qint64>(known->names.size()) - 1);
    return {known->names[static_cast<std::size_t>(block)], index - block * NamePositions::kBlock};
}

// The comparison includes the block's own name, because that name is the one at the block's first
// position: for index 2000 the skip is 0 and the row read is the block's name itself. The limit is
// put into the text, while name and offset are bound.
std::pair<QString, QVariantList> Store::Impl::fromPosition(qint64 index, const QString& limit) const {
    const auto [from, skip] = startOf(index);
    const QString order = QStringLiteral("ORDER BY %1 LIMIT %2 OFFSET ?").arg(nameColumn(), limit);
    if (!from)
        return {order, {skip}};
    // The values stand in the order of the question marks: the name for WHERE, then the offset.
    return {QStringLiteral("WHERE %1 >= ? ").arg(nameColumn()) + order, {*from, skip}};
}

// Each step relies on the one before: the file is looked at before the connection exists, the
// connection is set up before it opens, and locks and the standby are asked about once it is open.
// On false the caller drops the Store, whose destructor removes a connection already added.
bool Store::Impl::connect(const StoreLocation& where, StoreOpening& opening, QString* error) {
    const QString driver = engine->qtDriverName();
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = QStringLiteral("the Qt SQL driver %1 is not installed.").arg(driver);
        return false;
    }
    // Tells the engine beforehand that nothing may be created, since opening a SQLite file that is
    // not there can create it.
    opening.mustExist = presence == Presence::Existing;
    if (!engine->prepareToOpen(where, &opening, error)) {
        // Passed on even though the opening failed: open words its message by this flag and not by
        // the error text.
        absent = opening.absent;
        return false;
    }
    // Known before the connection is set up, because setConnection takes it into account.
    readOnly = opening.readOnly;
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
    engine->setConnection(db, where, readOnly);
    if (!db.open()) {
        *error = sqlErrorText(db.lastError());
        return false;
    }
    engine->configureConnection(db);
    // The limit is in place before the engine is handed the lock wait. The callback is still empty
    // here, so waits while the store opens are reported to nobody.
    lockWait.limit = kLockWait;
    engine->waitForLocks(db, &lockWait);
    if (!engine->isStoreOfThisProgram(db, error) || !engine->isFollowingCopy(db, &followingCopy, error))
        return false;
    // Either reason is enough: a file that cannot be written stays read-only, and a standby
    // becomes so although its connection opened normally.
    readOnly = readOnly || followingCopy;
    return true;
}

// A store this program cannot use is refused before anything is written to it, the
// switch to WAL included.
bool Store::Impl::prepareSchema(const OpenRules& rules, QString* error) {
    // Layout 0 stands for a place without a store, here and in the checks below. Those checks only
    // read, and they all come before shareWithReaders, the first step that may change the store.
    const auto stamp = readStamp(db(), *engine, error);
    if (!stamp)
        return false;
    // Neither flag sets *error: open looks at them first and writes the message itself. With
    // Presence::Any both stay false, and the store is created or used as found.
    absent = stamp->layout == 0 && presence == Presence::Existing;
    alreadyThere = stamp->layout != 0 && presence == Presence::New;
    if (absent || alreadyThere)
        return false;
    // Three answers: nothing means refused, with the reason in *error; false means the layout can
    // be used as it is; true means it must be created or upgraded.
    const auto needed = needsUpgrade(stamp->layout, error);
    if (!needed)
        return false;
    // A standby only replays what its primary writes: the primary is created and
    // upgraded, and its copies follow.
    if (followingCopy && stamp->layout == 0) {
        *error = QStringLiteral("it is a read-only copy on a standby server, and holds no store: create the store "
                                "on the primary.");
        return false;
    }
    // Layout 0 has been refused just above, so the version named here is that of a real store.
    if (followingCopy && *needed) {
        *error = QStringLiteral("it has the layout of version %1, older than this program's version %2, and is a "
                                "read-only copy on a standby server, which cannot be upgraded: upgrade the primary "
                                "first (the window or a command that writes, such as salary recompute, does so).")
                     .arg(stamp->layout)
                     .arg(currentSchemaVersion());
        return false;
    }
    // Layout 0 passes even when mayUpgrade is false, since creating a store changes no older one.
    // An opening with fillNew passes too.
    if (*needed && stamp->layout != 0 && !rules.mayUpgrade && !rules.fillNew) {
        *error = QStringLiteral("it has the layout of version %1, older than this program's version %2. A command "
                                "that writes (such as salary recompute) or the window upgrades it.")
                     .arg(stamp->layout)
                     .arg(currentSchemaVersion());
        return false;
    }
    if (!engine->shareWithReaders(db(), readOnly, error))
        return false;
    // The hooks hold rules and this by reference, so they are good only during this call, in which
    // createOrUpgrade uses them.
    UpgradeHooks hooks;
    hooks.beforeUpgrade = [&](int layout, QString* why) { return beforeUpgrade(layout, rules, why); };
    if (rules.fillNew)
        hooks.fillNew = [&](QString* why) { return rules.fillNew(db(), why); };
    // The columns are checked only after the layout has been brought up to date; checked earlier,
    // an older store would be measured against columns it does not have yet.
    if (!createOrUpgrade(db(), *engine, effectiveOsUser(), error, hooks) || !checkColumns(db(), *engine, error))
        return false;
    bool taken = false;
    // Not tried on a read-only store. When it fails the opening fails, and when a role was taken
    // the caller hears of it through tell, if it gave one.
    if (!readOnly && !engine->claimOwnRoleIfCopy(db(), {osUser, QStringLiteral("open"), false}, &taken, error))
        return false;
    if (taken && rules.tell)
        rules.tell(QStringLiteral("this store is a copy of another: it takes a role of its own for the update right."));
    // Found here, the store still opens for reading: what is stored is no less true.
    QString why;
    // A failure to read the triggers becomes a finding of its own instead of an error. The list is
    // then not empty, so whyNoChanges refuses writes just as it does for a changed trigger.
    const auto changed = engine->changedTriggers(db(), &why);
    triggerFindings = changed.value_or(QStringList{QStringLiteral("the triggers cannot be read: ") + why});
    return true;
}

// Called back by createOrUpgrade. The right is checked first, so that a user who may not upgrade
// neither reads that an upgrade has begun nor leaves a copy behind; false from either check stops
// the upgrade.
bool Store::Impl::beforeUpgrade(int layout, const OpenRules& rules, QString* error) {
    if (!engine->mayUpgrade(db(), layout, error))
        return false;
    if (rules.tell)
        rules.tell(QStringLiteral("upgrading the store from version %1 to %2").arg(layout).arg(currentSchemaVersion()));
    QString kept;
    if (!engine->keepCopyBeforeUpgrade(sqlitePath, layout, &kept, error))
        return false;
    // An empty name means that no copy was reported, and nothing is said of one.
    if (!kept.isEmpty() && rules.tell)
        rules.tell(QStringLiteral("the store as it was is kept in %1").arg(kept));
    return true;
}

// Sets readError on both outcomes, so the text never outlives a later read that succeeded. The
// caller's query is left on the position before its first row.
bool Store::Impl::read(QSqlQuery& query, const QString& sql, const QVariantList& values) const {
    // Must be set before the query runs. The rows can then only be walked with next(), which
    // spares the driver from keeping those already passed.
    query.setForwardOnly(true);
    QString error;
    if (run(query, sql, values, &error)) {
        readError.clear();
        return true;
    }
    qCWarning(storeLog) << "store read failed:" << error;
    readError = error;
    return false;
}

// Nothing stands for a failed read as well as for no matching row; only readError tells them
// apart.
std::optional<Record> Store::Impl::oneRow(TableId table, const QString& tail, const QVariantList& values) const {
    QSqlQuery q(db());
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 %3").arg(selectColumns(table), tableName(table), tail);
    if (!read(q, sql, values) || !q.next())
        return std::nullopt;
    return readRecord(q, table);
}

// Counts in the SALARY table alone. A failed read counts as 0, with the reason in readError.
qint64 Store::Impl::count(const QString& tail, const QVariantList& values) const {
    QSqlQuery q(db());
    if (!read(q, QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(tableName(TableId::Salary), tail), values) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

Store::Store() : d(std::make_unique<Impl>()) {}

Store::~Store() {
    // Goes first, while the connection it was made for is still registered.
    d->positions.reset();
    if (d->connection.isEmpty())
        return;
    // The handle from db() is a temporary that ends with this statement, so none is left from here
    // when removeDatabase runs.
    d->db().close();
    QSqlDatabase::removeDatabase(d->connection);
}

std::unique_ptr<Store> Store::open(const QString& location, QString* error, const OpenRules& rules) {
    return open(location, error, Presence::Any, nullptr, rules);
}

std::unique_ptr<Store> Store::openExisting(const QString& location, QString* error, bool* absent,
                                           const OpenRules& rules) {
    return open(location, error, Presence::Existing, absent, rules);
}

std::unique_ptr<Store> Store::create(const QString& location, QString* error, const OpenRules& rules) {
    return open(location, error, Presence::New, nullptr, rules);
}

// The three public ways of opening meet here and differ only in presence and absent. Both output
// pointers may be null, so the steps write to a local text that is copied out at the end.
std::unique_ptr<Store> Store::open(const QString& location, QString* error, Presence presence, bool* absent,
                                   const OpenRules& rules) {
    if (absent)
        *absent = false;
    QString why;
    const auto where = parseStoreLocation(location, &why);
    if (!where) {
        if (error)
            *error = why;
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<Store> store(new Store);
    store->d->engine = where->engine;
    store->d->presence = presence;
    store->d->sqlitePath = where->sqlitePath;
    store->d->connection = uniqueConnectionName();
    store->d->positions = std::make_unique<NamePositions>(store->d->connection);
    StoreOpening opening;
    // The schema is looked at only when the connection stands. Returning null destroys the store,
    // which closes and removes whatever connection was made.
    if (!store->d->connect(*where, opening, &why) || !store->d->prepareSchema(rules, &why)) {
        if (absent)
            *absent = store->d->absent;
        // The two flags are asked before the general message, because prepareSchema leaves the
        // error text empty when it sets one of them.
        if (error)
            *error = store->d->absent         ? QStringLiteral("There is no store at %1.").arg(where->display)
                     : store->d->alreadyThere ? QStringLiteral("There is a store at %1 already; it was left as it was.")
                                                    .arg(where->display)
                                              : QStringLiteral("The store %1 cannot be opened: %2").arg(where->display, why);
        qCDebug(storeLog) << "cannot open" << where->display << ":" << why;
        return nullptr;
    }
    qCDebug(storeLog).noquote() << "opened" << where->engine->name()
                                << where->display << (store->d->readOnly ? "read-only" : "for writing");
    return store;
}

QSqlDatabase Store::database() const { return d->db(); }
const Engine& Store::engine() const { return *d->engine; }


const QString& Store::readError() const { return d->readError; }
bool Store::isReadOnly() const { return d->readOnly; }
bool Store::isFollowingCopy() const { return d->followingCopy; }

// A standby is asked about first: connect marks it read-only too, so the general refusal would
// otherwise hide the more exact note.
QString Store::readOnlyNote() const {
    if (d->followingCopy)
        return QStringLiteral("A read-only copy on a standby server: it shows the primary's changes as they arrive "
                              "and takes none.");
    return d->readOnly ? readOnlyRefusal() : QString();
}
const QStringList& Store::changedTriggers() const { return d->triggerFindings; }

// The read-only state is answered before the triggers, so findings are named only for a store that
// could otherwise be written. apply, grant and revoke ask here before they do anything.
QString Store::whyNoChanges() const {
    // Refused before anything is staged: a standby refuses even a temporary table.
    if (d->readOnly)
        return readOnlyRefusal();
    if (d->triggerFindings.isEmpty())
        return {};
    return QStringLiteral("The store takes no changes, which could go unlogged: %1. Its owner must make the triggers "
                          "again as they were.")
        .arg(d->triggerFindings.join(QStringLiteral("; ")));
}

// False for a PostgreSQL store, which has no file here. The path is compared by name and then by
// device and inode, so another spelling or a link is recognised as well.
bool Store::isOwnFile(const QString& path) const {
    if (d->sqlitePath.isEmpty())
        return false;
    // By name first: a -wal or -shm that is not there now is SQLite's to make later.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    struct stat file {};
    const bool there = ::stat(QFile::encodeName(path).constData(), &file) == 0;
    // The empty suffix stands for the store's file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString own = d->sqlitePath + QLatin1String(suffix);
        if (QFileInfo(own).absoluteFilePath() == wanted)
            return true;
        // A side file that does not exist fails its stat and is skipped; only its name could have
        // matched, above.
        struct stat ownFile {};
        if (there && ::stat(QFile::encodeName(own).constData(), &ownFile) == 0 && ownFile.st_dev == file.st_dev &&
            ownFile.st_ino == file.st_ino)
            return true;
    }
    return false;
}

// Replaces the callback in the lock wait the engine was given at open, so nothing has to be
// registered again.
void Store::whileWaitingForLocks(std::function<void(std::chrono::milliseconds)> waiting) {
    d->lockWait.waiting = std::move(waiting);
}

// A failure goes to the log and yields a default stamp; readError is not touched by it.
StoreStamp Store::stamp() const {
    QString error;
    const auto stamp = readStamp(d->db(), *d->engine, &error);
    if (!stamp)
        qCWarning(storeLog) << "reading the version table failed:" << error;
    return stamp.value_or(StoreStamp{});
}

// Reads the one number kept in the count table instead of counting rows, so it costs the same for
// a store of any size.
qint64 Store::employeeCount() const {
    QSqlQuery q(d->db());
    if (!d->read(q, QStringLiteral("SELECT %1 FROM %2").arg(quoted(kCountColumn), quoted(kCountTable)), {}) ||
        !q.next())
        return 0;
    return q.value(0).toLongLong();
}

qint64 Store::rowCount(TableId table) const {
    QSqlQuery q(d->db());
    if (!d->read(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(model::table(table).name)), {}) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

std::vector<QStringList> Store::namesAlike() const {
    // lower() folds ASCII letters alone in both engines: SQLite's own, and PostgreSQL's
    // under NAME's collation "C". Grouped, so that the read is one pass over the names.
    const QString key = QStringLiteral("lower(trim(%1))").arg(nameColumn());
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    std::vector<QStringList> groups;
    if (!d->read(q,
                 QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IN (SELECT %2 FROM %3 GROUP BY %2 HAVING COUNT(*) > 1) "
                                "ORDER BY 2, 1")
                     .arg(nameColumn(), key, quoted(model::table(TableId::Salary).name)),
                 {}))
        return groups;
    // Rows come sorted by the folded name, so a group ends where the key changes: Ann, "ann ", BOB
    // and bob have the keys ann, ann, bob, bob and make two groups. The test for an empty list
    // starts the first group even when its key is an empty text, which equals the initial value of
    // last.
    QString last;
    while (q.next()) {
        if (groups.empty() || q.value(1).toString() != last)
            groups.emplace_back();
        last = q.value(1).toString();
        groups.back() << q.value(0).toString();
    }
    return groups;
}

std::optional<Record> Store::firstEmployee() const {
    return d->oneRow(TableId::Salary, QStringLiteral("ORDER BY %1 LIMIT 1").arg(nameColumn()), {});
}

std::optional<Record> Store::lastEmployee() const {
    return d->oneRow(TableId::Salary, QStringLiteral("ORDER BY %1 DESC LIMIT 1").arg(nameColumn()), {});
}

// Strictly greater, so the name itself is passed over and need not be stored: after a deletion the
// next employee is still found from the old name.
std::optional<Record> Store::employeeAfter(const QString& name) const {
    return d->oneRow(TableId::Salary, QStringLiteral("WHERE %1 > ? ORDER BY %1 LIMIT 1").arg(nameColumn()), {name});
}

std::optional<Record> Store::employeeBefore(const QString& name) const {
    return d->oneRow(TableId::Salary, QStringLiteral("WHERE %1 < ? ORDER BY %1 DESC LIMIT 1").arg(nameColumn()),
                     {name});
}

// A negative index is answered without a query and leaves readError as it was. One past the last
// employee gives an empty read and so nothing.
std::optional<Record> Store::employeeAt(qint64 index) const {
    if (index < 0)
        return std::nullopt;
    const auto [tail, values] = d->fromPosition(index, QStringLiteral("1"));
    return d->oneRow(TableId::Salary, tail, values);
}

std::optional<Record> Store::employeeNamed(const QString& name) const {
    return d->oneRow(TableId::Salary, QStringLiteral("WHERE %1 = ?").arg(nameColumn()), {name});
}

// Offset 2500 with limit 50 starts at the name of block 2, passes over 500 names and returns up to
// 50; fewer come back at the end of the list.
QStringList Store::employeeNames(qint64 offset, int limit) const {
    QStringList names;
    if (offset < 0 || limit <= 0)
        return names;
    QSqlQuery q(d->db());
    const auto [tail, values] = d->fromPosition(offset, QString::number(limit));
    if (!d->read(q, QStringLiteral("SELECT %1 FROM %2 ").arg(nameColumn(), tableName(TableId::Salary)) + tail, values))
        return names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The name need not be stored: the result is then the position it would take.
qint64 Store::positionOf(const QString& name) const {
    const auto known = d->marks();
    if (!known)
        return d->count(QStringLiteral("WHERE %1 < ?").arg(nameColumn()), {name});
    const auto block = blockOf(*known, name);
    // No block begins at or before this name, so no employee comes before it.
    if (!block)  // before the first employee
        return 0;
    // If the name lies in block 2 and 37 names run from that block's first up to it, itself not
    // counted, the position is 2 * 1,000 + 37 = 2037.
    return static_cast<qint64>(*block) * NamePositions::kBlock +
           d->count(QStringLiteral("WHERE %1 >= ? AND %1 < ?").arg(nameColumn()), {known->names[*block], name});
}

std::optional<qint64> Store::nameOrderVersion() const { return model::nameOrderVersion(d->connection); }

// Asks for the same names as marks does, but passes on a time to wait. False when the version
// cannot be told, since no block could then be matched to it.
bool Store::awaitPositions(std::chrono::milliseconds wait) const {
    const auto version = nameOrderVersion();
    return version && d->positions->of(*version, wait);
}

// The search runs its own query and does not pass through Impl::read, so readError is cleared or
// set here to keep its promise for this read too.
std::optional<QString> Store::employeeStartingWith(const QString& prefix, const std::optional<QString>& after) const {
    std::optional<QString> found;
    QString error;
    if (findNameByPrefix(d->db(), *d->engine, prefix, after, &found, &error)) {
        d->readError.clear();
        return found;
    }
    qCWarning(storeLog) << "store read failed:" << error;
    d->readError = error;
    return std::nullopt;
}

// Table and masked view are read with the same column list, so one reading of the record serves
// both.
std::optional<Record> Store::personalOf(const QString& name) const {
    const bool reads = readsPersonal(d->db());
    QSqlQuery q(d->db());
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(selectColumns(TableId::Salpers), quoted(reads ? "SALPERS" : kMaskedPersonalView),
                                 nameColumn());
    if (!d->read(q, sql, {name}) || !q.next())
        return std::nullopt;
    Record r = readRecord(q, TableId::Salpers);
    // Marks a row that came from the masked view, so that its blanks are not mistaken for values
    // that are not there.
    r.withheld = !reads;
    return r;
}

// The first sort key is false for a dated row and true for a blank one, and false sorts first,
// which puts blank dates last in both engines whatever their own rule for NULL. The row id settles
// equal dates, so the order is the same at each read.
std::vector<Record> Store::historyOf(const QString& name) const {
    std::vector<Record> rows;
    QSqlQuery q(d->db());
    const QString date = quoted(table(TableId::Salhist).orderField);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY (%4 IS NULL), %4, %5")
                            .arg(selectColumns(TableId::Salhist), tableName(TableId::Salhist), nameColumn(), date,
                                 quoted(kRowIdColumn));
    if (!d->read(q, sql, {name}))
        return rows;
    while (q.next())
        rows.push_back(readRecord(q, TableId::Salhist));
    return rows;
}

namespace {

// Checks the sides a change really has: only after for an insert, only before for a delete, both
// for an update. Nothing returned means that the change may be tried.
std::optional<QString> checkChange(const RowChange& change) {
    if (change.kind != RowChange::Kind::Insert)
        if (auto why = checkRecord(change.before))
            return why;
    if (change.kind == RowChange::Kind::Delete)
        return std::nullopt;
    if (change.kind == RowChange::Kind::Update && change.before.table != change.after.table)
        return QStringLiteral("A row cannot move from one table to another.");
    return checkRecord(change.after);
}

}  // namespace

// Refusals that need no database write come first: the state of the store, then every change in
// turn. A bad value in the last change is thus found before the first one is written.
WriteResult Store::apply(const std::vector<RowChange>& changes) {
    if (changes.empty())
        return {};
    if (const QString why = whyNoChanges(); !why.isEmpty())
        return refusedWrite(why);
    for (const RowChange& c : changes)
        if (auto why = checkChange(c))
            return refusedWrite(*why);
    // The writer's prepared statements are freed after the rollback of a refused
    // write: PostgreSQL cannot free them inside the failed transaction, and the
    // driver would warn of it beside the refusal.
    RowWriter writer(d->db(), *d->engine);
    // One insert, one delete or one update of any other field makes the whole transaction a logged
    // one. The list is not empty here, so the answer never comes from all_of's true for an empty
    // range.
    const bool resultsOnly = std::all_of(changes.begin(), changes.end(), [](const RowChange& c) {
        return c.kind == RowChange::Kind::Update && writesComputedResultsOnly(c.before, c.after);
    });
    LoggedWrite tx(d->db(), *d->engine, changeContext(false),
                   resultsOnly ? LoggedWrite::Writes::ComputedResultsOnly : LoggedWrite::Writes::Logged);
    QString error;
    if (!tx.begin(&error))
        return failedWrite(error);
    WriteResult result;
    for (const RowChange& c : changes) {
        WriteResult step;
        switch (c.kind) {
        case RowChange::Kind::Insert: {
            qint64 rowId = 0;
            step = writer.insert(c.after, &rowId);
            // Ids are kept for new SALHIST rows alone, in the order of the changes. A caller that
            // inserts two history rows and one SALARY row gets two ids.
            if (step.ok() && c.after.table == TableId::Salhist)
                result.insertedRowIds.push_back(rowId);
            break;
        }
        case RowChange::Kind::Update: step = writer.update(c.before, c.after); break;
        case RowChange::Kind::Delete: step = writer.remove(c.before); break;
        }
        // Leaves without a commit, so the changes already made in this loop are undone together
        // with the refused one.
        if (!step.ok())
            return step;
    }
    if (!tx.commit(&error))
        return failedWrite(error);
    return result;
}

bool Store::hasUpdateRight(const QString& user) const { return userHasRight(d->db(), *d->engine, user); }

// The access table's triggers log the grant or revoke in the same transaction.
bool Store::grant(const QString& user, QString* error) {
    QString why = whyNoChanges();
    // The right is changed only when why is empty, that is, when the store takes changes;
    // otherwise the text already holds the refusal. The true grants, where revoke passes false.
    const bool ok = why.isEmpty() && changeRight(d->db(), *d->engine, changeContext(false), actingUser(), user, true, &why);
    if (!ok && error)
        *error = why;
    return ok;
}

bool Store::revoke(const QString& user, QString* error) {
    QString why = whyNoChanges();
    const bool ok = why.isEmpty() && changeRight(d->db(), *d->engine, changeContext(false), actingUser(), user, false, &why);
    if (!ok && error)
        *error = why;
    return ok;
}

QString Store::actingUser() const {
    return d->engine->actingUser(d->db());
}

std::optional<QString> Store::whyNoGrantee(const QString& user) const {
    return model::whyNoGrantee(d->db(), *d->engine, user);
}

bool Store::actingUserMayUpdate() const { return hasUpdateRight(actingUser()); }

bool Store::actingUserReadsPersonal() const { return readsPersonal(d->db()); }

std::optional<PersonalReaders> Store::personalReaders(QString* error) const {
    return model::personalReaders(d->db(), *d->engine, error);
}

bool Store::changePersonalReaders(PersonalChange change, const QString& user, bool* changed, QString* error) {
    return model::changePersonalReaders(d->db(), *d->engine, changeContext(false), actingUser(), change, user, changed,
                                        error);
}

QString Store::missingRightMessage(const QString& action) const {
    return model::missingRightMessage(actingUser(), action);
}

void Store::setChangeSource(const QString& source) { d->changeSource = source; }

// Built anew for each write, so a source set by setChangeSource holds from the next write on.
ChangeContext Store::changeContext(bool bulk) const { return {d->osUser, d->changeSource, bulk}; }

QStringList Store::usersWithRight() const { return usersHavingRight(d->db(), *d->engine); }

QString Store::currentOsUser() { return effectiveOsUser(); }

}  // namespace salary::model
