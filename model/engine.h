#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QSqlDatabase;

namespace salary::model {

class DirectReader;
class Store;
struct OpenRules;
struct StagedRows;
struct StoreCopy;
struct StoreLocation;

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

    // ---- The change log, the audit, rights and personal values

    // ---- Bulk loads, staged results, direct reads, copies and backups

    // Values bound to one statement that stages bulk rows: enough rows per statement
    // that its own cost vanishes beside theirs. Qt's SQLite driver looks each parameter
    // up among all of the statement's, so there a value costs more the more there are;
    // PostgreSQL takes up to 65,535.
    virtual int stagingValuesPerStatement() const = 0;
    // The connection's own schema of temporary tables: a table named in it is never
    // taken for one of the store's.
    virtual QString temporarySchema() const = 0;
    // An index of the temporary table `table`; both names quoted, without a schema.
    virtual QString temporaryIndexSql(const QString& index, const QString& table, const QString& columns) const = 0;
    // The type of a staging table's position column. On SQLite it is the row id: rows
    // come in its order, and are stored so.
    virtual QString stagingPositionType() const = 0;
    // After a temporary table is filled: PostgreSQL plans one blind until it is
    // analysed; SQLite needs nothing.
    virtual bool analyzeTemporaryTable(const QSqlDatabase& db, const QString& table, QString* error) const = 0;
    // Whether the connection has the temporary table `name` (no schema, unquoted).
    virtual bool temporaryTableExists(const QSqlDatabase& db, const QString& name, bool* exists,
                                      QString* error) const = 0;
    // Unequal, a blank unequal to a value and equal to a blank.
    virtual QString distinctFromSql() const = 0;
    // After a table's definition: SQLite keeps a table with a key in the one tree of
    // its key.
    virtual QString keyedTableSuffix() const = 0;
    // A batch's staged rows into their temporary tables: prepared inserts straight
    // through SQLite (Qt's driver costs a few times the insert), one insert of arrays
    // per table on PostgreSQL, whose Qt driver has no COPY. insideTransaction: the
    // caller's write transaction holds the rows; otherwise they are sent in one of
    // their own where the engine needs one.
    virtual bool sendStagedRows(const QSqlDatabase& db, const std::vector<StagedRows>& tables, bool insideTransaction,
                                QString* error) const = 0;
    // Locks, until the transaction ends, the SALARY rows (s) whose version is still that
    // of their staged row (r in `employees`) and that have a result to store: one of
    // salaryDiffers (s, r) or of historyDiffers for a SALHIST row (h) and its staged row
    // (rh in `history`). PostgreSQL locks rows; SQLite's write lock holds all.
    virtual bool lockRowsToStore(const QSqlDatabase& db, const QString& employees, const QString& history,
                                 const QString& salaryDiffers, const QString& historyDiffers,
                                 QString* error) const = 0;
    // A read through the engine's own library on db's connection (see DirectQuery);
    // null when the connection is closed.
    virtual std::unique_ptr<DirectReader> directReader(const QSqlDatabase& db) const = 0;

    // Gives the holders of the update right copied from another store to target, a
    // store being filled by a copy: SQLite's grants with its access trigger set aside
    // (the copied log has them); PostgreSQL's as grants of the store's role to logins
    // of the server, the others left out.
    virtual bool copyRightHolders(const QSqlDatabase& target, StoreCopy* copied, QString* error) const = 0;
    // The statement that puts one entry of a copied change log into target, every
    // column and the seal bound as text, made ready; endLogCopy after the last entry.
    // PostgreSQL's log takes rows only from its owner's functions: one exists for the
    // copy alone.
    virtual bool beginLogCopy(const QSqlDatabase& target, QString* insertSql, QString* error) const = 0;
    virtual bool endLogCopy(const QSqlDatabase& target, QString* error) const = 0;
    // After SALHIST rows were copied with their ids: PostgreSQL's next id is its
    // sequence's, set past them; SQLite's follows from the rows.
    virtual bool restartRowIds(const QSqlDatabase& target, QString* error) const = 0;
    // The backup of store into path, an empty private file: of a SQLite store its own
    // pages, of a PostgreSQL store its rows read in one snapshot into a new SQLite store.
    // The file is a file on its own (no write-ahead log beside it) and on disk.
    virtual bool writeBackup(const Store& store, const QString& path, QString* error) const = 0;
    // A store file written through a store's opening and closed by every connection,
    // made a file on its own and put on disk. A PostgreSQL store is no file: nothing to do.
    virtual bool settleClosedFile(const QString& path, QString* error) const = 0;
    // A new store at where (named target), filled by rules.fillNew as it is created:
    // a SQLite file is written beside its name and moved there whole, never over a file.
    virtual bool createFilled(const StoreLocation& where, const QString& target, const OpenRules& rules,
                              QString* error) const = 0;
    // Before an upgrade from layout of the store at path: a copy of the SQLite file as it
    // is, beside it; *kept names it. PostgreSQL keeps none (*kept stays empty).
    virtual bool keepCopyBeforeUpgrade(const QString& path, int layout, QString* kept, QString* error) const = 0;
};

// The engine whose Qt driver opened db; its module was loaded before db was opened.
const Engine& engineOf(const QSqlDatabase& db);

}  // namespace salary::model

// The entry point of an engine's module.
extern "C" {
const salary::model::Engine* salary_store_engine();
}
