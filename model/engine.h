#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace salary::model {

struct ChangeContext;
struct LockWait;
struct StoreLocation;
struct StoreOpening;
enum class FindFrom;

// What differs between the SQL engines a store runs on. Each engine is a module of its
// own (model/sqlite/, model/postgres/), loaded when a store of its kind is opened, so
// that a program on an SQLite file never loads PostgreSQL's client library. A new
// engine is one more folder; the compiler lists what it lacks. All other SQL is
// written once for every engine.
class Engine {
public:
    virtual ~Engine() = default;

    // For messages: "SQLite", "PostgreSQL".
    virtual QString name() const = 0;
    virtual QString qtDriverName() const = 0;

    // Columns and names.
    virtual QString columnType(const FieldDef& field) const = 0;
    // NAME must sort in byte order in every engine: SQLite's BINARY does, PostgreSQL
    // needs "C".
    virtual QString nameCollation() const = 0;
    virtual QString rowIdColumnDefinition(const QString& column) const = 0;
    // A NAME column with its ASCII capitals made small, as the find index folds it, so
    // that the index serves a comparison with a name folded by foldedForFind. Names
    // that fold alike are one employee's name.
    virtual QString foldedNameSql(const QString& column) const = 0;
    // Takes the write lock at once, so that a second writer waits for the busy timeout
    // instead of failing when it upgrades a read lock.
    virtual QString beginWriteSql() const = 0;
    // Triggers that keep the employee count of kCountTable as SALARY rows come and go.
    virtual QStringList employeeCountTriggersSql() const = 0;
    // One bound parameter: the table name; yields a row when the table exists.
    virtual QString tableExistsSql() const = 0;
    // Two bound parameters, the table and column names; yields a row when the table
    // has the column.
    virtual QString columnExistsSql() const = 0;

    // ---- The schema, its upgrade path, opening and writing

    // What a store of this engine is, for messages: "SQLite file", "PostgreSQL server".
    virtual QString placeKind() const = 0;
    // Reads an address of this engine's own (a file path, a server's address) into
    // *where; false with *error set when it is not one.
    virtual bool parseLocation(const QString& location, StoreLocation* where, QString* error) const = 0;
    // Whether the address carries a password, in any spelling the engine reads.
    virtual bool locationHoldsPassword(const QString& location) const = 0;
    // Before the connection opens: a store in a file finds whether the file is there and
    // may be written, and makes it private before the engine would make it open to all.
    virtual bool prepareToOpen(const StoreLocation& where, StoreOpening* opening, QString* error) const = 0;
    // Tells db what to connect to; readOnly: the store is only read.
    virtual void setConnection(QSqlDatabase& db, const StoreLocation& where, bool readOnly) const = 0;
    // On the connection just opened, before anything is read: what the driver does not
    // set, such as refusing a double-quoted word that names nothing.
    virtual void configureConnection(const QSqlDatabase& db) const = 0;
    // How a write waits for another program's write lock: SQLite waits in the program,
    // telling wait->waiting; a server's writers wait in the server.
    virtual void waitForLocks(const QSqlDatabase& db, LockWait* wait) const = 0;
    // Whether what the connection reached is this program's store or empty: a file of
    // another program is left as it is.
    virtual bool isStoreOfThisProgram(const QSqlDatabase& db, QString* error) const = 0;
    // Lets others read while one program writes (SQLite's WAL); before the first write.
    virtual bool shareWithReaders(const QSqlDatabase& db, bool readOnly, QString* error) const = 0;
    // A copy of a server's store takes a role of its own for the update right; *taken
    // says whether it did. Nothing on SQLite, whose right is a table of the file.
    virtual bool claimOwnRoleIfCopy(const QSqlDatabase& db, const ChangeContext& context, bool* taken,
                                    QString* error) const = 0;
    // Whether this user may upgrade the store from layout: on a server only its owner.
    virtual bool mayUpgrade(const QSqlDatabase& db, int layout, QString* error) const = 0;
    // Keeps the store as it was before an upgrade from layout: SQLite a copy beside the
    // file, named in *kept; the server nothing (*kept stays empty).
    virtual bool keepCopyBeforeUpgrade(const QString& storeFile, int layout, QString* kept,
                                       QString* error) const = 0;
    // Who writes: the database user of a server, the operating-system user of a file.
    virtual QString actingUser(const QSqlDatabase& db) const = 0;

    // A write transaction. Whether the connection's store cannot be written: opened
    // read-only.
    virtual bool isReadOnly(const QSqlDatabase& db) const = 0;
    // Whether the transaction is still open: SQLite ends one by itself when a write
    // fails for a full disk or an I/O error; PostgreSQL keeps a failed one open until
    // it is rolled back.
    virtual bool transactionStillOpen(const QSqlDatabase& db) const = 0;
    // Whether a COMMIT that fails may leave the transaction open (SQLite); PostgreSQL's
    // ends it.
    virtual bool failedCommitMayStayOpen() const = 0;

    // Creating and upgrading. Keeps two programs from creating the same new store at
    // once; SQLite's write lock does so already.
    virtual bool lockOutOtherCreators(QSqlQuery& q, QString* error) const = 0;
    // In a store just created: the creator holds the update right, and the log says so.
    // On a server the creating database user is a holder already.
    virtual bool grantRightToCreator(const QSqlDatabase& db, QSqlQuery& q, const QString& creator,
                                     QString* error) const = 0;
    // After the last step: keeps the list of the triggers as the steps left them, for
    // changedTriggers (PostgreSQL; SQLite compares with a store made in memory).
    virtual bool listTriggersAsMade(QSqlQuery& q, QString* error) const = 0;
    // The store's triggers against what its layout made: one line for each that is
    // missing, disabled or different, naming it; empty when every one is as made.
    virtual std::optional<QStringList> changedTriggers(const QSqlDatabase& db, QString* error) const = 0;
    // Column types as the engine's catalogue spells them: SQLite keeps the declared
    // text, PostgreSQL its own spelling.
    virtual QString catalogueType(const FieldDef& field) const = 0;
    virtual QString catalogueIntegerType() const = 0;
    virtual QString catalogueTextType() const = 0;
    // One bound parameter, the table name: its columns' names and types, in order.
    virtual QString storedColumnsSql() const = 0;
    // The read of one name for the find box, answered by the find index alone (see
    // name_find.h), and the index's key.
    virtual QString findNameSql(FindFrom from) const = 0;
    virtual QString findIndexKeySql() const = 0;
    // The parts of the upgrade steps (upgrade_steps.cpp) that differ. What they write
    // never changes: stores made by them depend on it.
    // Marks the file as this program's store.
    virtual QStringList storeMarkSql() const = 0;
    // Lets no row of detail ("SALPERS", "SALHIST") be without its employee.
    virtual QStringList linkDetailSql(const char* detail) const = 0;
    // The details follow their employee's rename and deletion.
    virtual QStringList detailsFollowEmployeeSql() const = 0;
    // The employee count moved per statement instead of per row.
    virtual QStringList countPerStatementSql() const = 0;
    // The triggers of the name order's version.
    virtual QStringList nameOrderVersionSql() const = 0;
    // The trigger that raises an employee's version when an entered field of table id
    // of that layout changes, dropped and made again: for a step that adds fields.
    virtual QStringList replaceInputsVersionTriggerSql(TableId id, int layout) const = 0;
    // The schema the store's functions name their tables with: empty on SQLite, which
    // has no functions; nothing with *error set when it cannot be read.
    virtual std::optional<QString> functionSchema(QSqlQuery& q, QString* error) const = 0;
    // Whole steps whose work differs; a step a server alone needs does nothing on SQLite.
    // versionEmployees: triggers raise an employee's version with every change of an
    // entered value, so that a batch stores results only for the inputs it read.
    // keepResultsBasis: what each employee's stored results were computed from; a
    // write of a result by anything but a batch forgets it.
    virtual bool keepUpdateRightOnServer(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool versionEmployees(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool noticeChanges(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool keepResultsBasis(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool nameTablesWithTheirSchema(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool refuseTruncateAndListTriggers(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool makeAnalystViews(QSqlQuery& q, int layout, QString* error) const = 0;

    // ---- The change log, the audit, rights and personal values

    // ---- Bulk loads, staged results, direct reads, copies and backups
};

// The engine whose Qt driver opened db; its module was loaded before db was opened.
const Engine& engineOf(const QSqlDatabase& db);

}  // namespace salary::model

// The entry point of an engine's module.
extern "C" {
const salary::model::Engine* salary_store_engine();
}
