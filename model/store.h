#pragma once

#include "personal_values.h"
#include "record.h"
#include "store_stamp.h"
#include "write_outcome.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace salary::model {

struct ChangeContext;
class BulkLoad;
class Engine;

// What a batch reads of every employee, and what it writes back: fields of the
// SALARY row, of its SALPERS row and of each of its SALHIST rows. The fields written
// are number or money fields.
struct BatchFields {
    QStringList salary, salpers, salhist;    // read
    QStringList salaryResults, salhistResults;  // written
};

// Where a field's values stand in one of a batch's lists, found by name: callers find
// it once and keep it, as a query's fieldIndex(). The field must be in the list.
inline qsizetype positionIn(const QStringList& names, const char* field) {
    const qsizetype at = names.indexOf(QLatin1String(field));
    if (at < 0)
        throw std::logic_error(std::string("a batch does not read or write ") + field);
    return at;
}

// One employee as stored: the values of the fields read, in the order BatchFields
// names them.
struct EmployeeRows {
    QString name;
    qint64 version = 0;  // of the employee's inputs, as read
    QVariantList salary;
    QVariantList personal;              // all blank when there is no SALPERS row
    std::vector<QVariantList> history;  // in the order historyOf gives
    std::vector<qint64> historyRowIds;  // the store's ids of those rows
    // The results the batch writes, as stored when read (one list per history row):
    // a result equal to its stored value is not written again.
    QVariantList storedSalaryResults;
    std::vector<QVariantList> storedHistoryResults;
    // The stored results are exactly what the batch computed from these inputs before,
    // under the same key (see ResultsBasis).
    bool resultsCurrent = false;
};

// What a batch's results follow from besides the inputs it reads: its key (for
// recompute, the day computed for) must name everything else, and the batch must
// compute every result it writes. The store keeps the key and the inputs' version with
// each employee whose stored results are then exactly those computed.
struct ResultsBasis {
    QString key;  // empty: no basis is kept, every employee is computed
    std::function<void(const EmployeeRows&)> unchanged;
};

// What a batch computed for one employee, one value per field written (one list per
// history row). A blank (null) value, or an empty list, leaves what is stored.
struct EmployeeResults {
    QVariantList salary;
    std::vector<QVariantList> history;
};

// How an opening treats a store of an older layout. The window and the commands that
// write upgrade it, telling first what they do; a command that only reads refuses it
// and leaves it as it was.
struct OpenRules {
    bool mayUpgrade = true;
    std::function<void(const QString& what)> tell;  // "upgrading the store from version N to M"
    // For a restore: the store must be new, and is filled by this in the transaction
    // that creates it, in place of granting the right to its creator.
    std::function<bool(const QSqlDatabase& db, QString* error)> fillNew;
};

// The three tables in SQLite (a file, created with the schema on first use) or
// PostgreSQL (a "postgresql://" location). Every read is one query for the rows asked
// for: nothing loads a whole table.
class Store {
public:
    // location: a file path, or postgresql://user@host:port/dbname. Creates the schema
    // when absent and grants the update right to the operating-system user who
    // created the store. Returns null with *error set when the store cannot be opened.
    // An upgrade of a SQLite store first writes a copy of the store as it was beside
    // it, NAME.before-upgrade-vN.sqlite; on PostgreSQL only a user who may act as the
    // store's owner upgrades it.
    // For the window's store, created on first use, and for records brought in.
    static std::unique_ptr<Store> open(const QString& location, QString* error, const OpenRules& rules = {});
    // Opens only a store that is there, creating nothing (no file, no table); where
    // there is none, null with *absent set and *error saying so.
    static std::unique_ptr<Store> openExisting(const QString& location, QString* error, bool* absent = nullptr,
                                               const OpenRules& rules = {});
    // Creates a new store, refusing a place that holds one already.
    static std::unique_ptr<Store> create(const QString& location, QString* error, const OpenRules& rules = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QSqlDatabase database() const;
    // What differs between the engines, for the store's own readers and writers.
    const Engine& engine() const;
    // Called, again and again, while a write waits for another program's write lock
    // (SQLite; PostgreSQL's writers wait in the server), with how long it has waited.
    void whileWaitingForLocks(std::function<void(std::chrono::milliseconds waited)> waiting);
    // A SQLite file that this program cannot write (a read-only file, folder or
    // medium) is opened for viewing only; every write is refused.
    bool isReadOnly() const;
    // A store on a PostgreSQL hot standby, which replays its primary's changes: opened
    // read-only like a file that cannot be written. A standby is never created nor
    // upgraded; one whose layout is older than the program's is refused.
    bool isFollowingCopy() const;
    // What a window says of a read-only store; empty for one that takes changes.
    QString readOnlyNote() const;
    // Whether path is the SQLite file of this store or its -wal, -shm or -journal,
    // told by stat alone (a link to one of them included): only SQLite opens them, and
    // nothing may replace them.
    bool isOwnFile(const QString& path) const;
    // The store's triggers that log, count and guard its rows, where one is not as its
    // layout made them (missing, disabled or replaced), found at open: one line each.
    // While there is any, the store takes no changes, which could go unlogged; reads
    // go on.
    const QStringList& changedTriggers() const;
    // Why the store takes no changes: it is read-only, or its triggers are changed
    // (named); empty when it takes them.
    QString whyNoChanges() const;
    StoreStamp stamp() const;

    // Why the latest read failed; empty after a read that succeeded. A read that
    // fails returns what an empty table would, so callers that must tell the two
    // apart ask here.
    const QString& readError() const;

    // Employees in NAME order (byte order of the text).
    qint64 employeeCount() const;
    qint64 rowCount(TableId table) const;  // counted: for a check before a bulk read
    // Employees whose names differ only in letter case or in spaces around them, kept
    // from before such names were refused: each group in NAME order, the groups in
    // order of the folded name.
    std::vector<QStringList> namesAlike() const;
    std::optional<Record> firstEmployee() const;
    std::optional<Record> lastEmployee() const;
    std::optional<Record> employeeAfter(const QString& name) const;
    std::optional<Record> employeeBefore(const QString& name) const;
    // Positions are reached through every 1,000th name, read in the background once
    // per version of the name order: at most one block of names is read or counted.
    std::optional<Record> employeeAt(qint64 index) const;          // from 0
    std::optional<Record> employeeNamed(const QString& name) const;
    QStringList employeeNames(qint64 offset, int limit) const;     // for the employee list
    qint64 positionOf(const QString& name) const;                  // from 0: employees before it
    // Raised whenever an employee comes, goes or is renamed, by whichever program;
    // nothing when the store cannot tell.
    std::optional<qint64> nameOrderVersion() const;
    // Whether positions are reached by block now, waiting up to `wait` for the names
    // of the blocks to be read: for measuring and checking that way.
    bool awaitPositions(std::chrono::milliseconds wait) const;
    // The first employee whose name starts with prefix without regard to letter case
    // (ASCII letters), through the index made for it; with after, the first one after
    // that name. Hits come in the order of the names with small letters for capitals,
    // the spellings of one name in NAME order. Nothing when there is none.
    std::optional<QString> employeeStartingWith(const QString& prefix,
                                                const std::optional<QString>& after = std::nullopt) const;

    std::optional<Record> personalOf(const QString& name) const;
    // In the order of the history's order field (Date_History): ascending, blank dates
    // last, then in the order entered.
    std::vector<Record> historyOf(const QString& name) const;

    // Writes all changes in one transaction, or none of them. Values are checked
    // against their fields first. A changed SALARY NAME carries the employee's SALPERS
    // and SALHIST rows along; a deleted SALARY row takes them with it.
    WriteResult apply(const std::vector<RowChange>& changes);

    // Runs over every employee in NAME order, a page at a time, and writes what compute
    // gives for each, in one transaction: every result is stored, or none. Reading
    // and computing hold no write lock, so that saves go on meanwhile; an employee whose
    // inputs changed after they were read is read and computed again in the write
    // transaction, so that no result stored is computed from a value since changed.
    // The change log gets one summary entry: what, and the rows changed.
    // Before an employee is read and computed again in the write transaction, or found
    // deleted there, withdrawn is told its name: what compute gave for it first is not
    // what is stored.
    // With a basis, an employee whose inputs and stored results are as an earlier batch
    // with the same key left them is not computed again: basis.unchanged gets it, read
    // perhaps without its history, in its place.
    using ComputeResults = std::function<EmployeeResults(const EmployeeRows&)>;
    using Withdrawn = std::function<void(const QString& name)>;
    WriteResult applyResults(const BatchFields& fields, const ComputeResults& compute, const QString& what = {},
                             const Withdrawn& withdrawn = {}, const ResultsBasis& basis = {});

    // Bulk replace or fill for import: all rows in one transaction. With replace,
    // the three tables are emptied first. Only for a user who holds the update right.
    // The change log gets one summary entry: origin (the files read), and the rows
    // inserted and deleted.
    WriteResult load(const std::vector<Record>& rows, bool replace, const QString& origin = {});

    // The form or command the change log names for this store's writes.
    void setChangeSource(const QString& source);

    // The update right: per operating-system user name on SQLite, per database user
    // on PostgreSQL, where the server enforces it. Granting and revoking are for a
    // user who holds it, and the last holder cannot be revoked.
    bool hasUpdateRight(const QString& user) const;
    bool grant(const QString& user, QString* error);
    bool revoke(const QString& user, QString* error);
    QStringList usersWithRight() const;

    // Who this program acts as in the store (the operating-system user on SQLite, the
    // database user on PostgreSQL), and whether that user holds the right.
    QString actingUser() const;
    // Why user cannot be granted the right, or nothing when it can: on SQLite an
    // operating-system account of this machine, on PostgreSQL a database user who logs
    // in (no group, no store's role). The grant itself checks only what the store keeps.
    std::optional<QString> whyNoGrantee(const QString& user) const;
    bool actingUserMayUpdate() const;
    // Whether the acting user reads personal values (see personal_values.h); a user who
    // may not reads SALPERS through its masked view, and personalOf gives a withheld row.
    bool actingUserReadsPersonal() const;
    std::optional<PersonalReaders> personalReaders(QString* error) const;
    // For a holder of the update right: restricts personal values, or lifts the
    // restriction, or allows or denies user; logged. *changed: false when it was so already.
    bool changePersonalReaders(PersonalChange change, const QString& user, bool* changed, QString* error);
    // The refusal to tell the acting user who lacks the right, for action ("import records").
    QString missingRightMessage(const QString& action) const;

    static QString currentOsUser();

private:
    friend class BulkLoad;
    enum class Presence { Any, Existing, New };  // what open accepts at the location
    static std::unique_ptr<Store> open(const QString& location, QString* error, Presence presence, bool* absent,
                                       const OpenRules& rules);
    Store();
    ChangeContext changeContext(bool bulk) const;  // this store's writer, for the change log
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace salary::model
