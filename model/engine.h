#pragma once

#include "schema.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantList>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class QSqlRecord;

namespace salary::model {

class DirectReader;
class Store;
struct ChainEnd;
struct ChangeContext;
struct LockWait;
struct OpenRules;
struct PersonalReaders;
enum class PersonalChange;
enum class FindFrom;
struct StagedRows;
struct StoreCopy;
struct StoreLocation;
struct StoreOpening;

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
    // logRowsPerStatement: the rows a statement inserts or deletes are logged once per
    // statement, by the rows of its transition table (PostgreSQL); SQLite's row
    // triggers stay.
    virtual bool logRowsPerStatement(QSqlQuery& q, int layout, QString* error) const = 0;

    // PostgreSQL's functions that store a bulk write's staged rows (storeStagedLoad,
    // storeStagedResults), and the marking of a transaction as a bulk write and its
    // summary kept for the owner's role alone, and the functions that grant and revoke
    // the update right logging the change themselves; nothing on SQLite.
    virtual bool keepBulkWritesToOwner(QSqlQuery& q, int layout, QString* error) const = 0;
    // PostgreSQL: the store's owner a role of its own that logs in to nothing
    // (DBNAME_salary_owner), its objects handed to it, and the login that runs the step
    // a member who may act as it; nothing on SQLite.
    virtual bool keepOwnerApart(QSqlQuery& q, int layout, QString* error) const = 0;
    // versionEmployeesPerStatement: the rows a statement inserts into or deletes from
    // SALPERS and SALHIST raise each employee's version once, by the rows of its
    // transition table (PostgreSQL); SQLite's row triggers stay.
    virtual bool versionEmployeesPerStatement(QSqlQuery& q, int layout, QString* error) const = 0;
    // SQLite: the row triggers that check each inserted personal and history row's
    // employee and raise the employee's version for each row inserted or deleted stand
    // aside while a bulk load that does their work itself marks its write
    // (markLoadChecksDetails); every other writer meets them as before. Nothing on
    // PostgreSQL, whose foreign keys and statement triggers already work by the set.
    virtual bool letBulkLoadsCheckTheirDetails(QSqlQuery& q, int layout, QString* error) const = 0;
    // Before an upgrade's steps: a store whose owner is such a role is upgraded as that
    // role, so that what the steps make is its own; nothing on SQLite.
    virtual bool actAsOwner(QSqlQuery& q, QString* error) const = 0;

    // ---- The change log, the audit, rights and personal values

    // The change log's tables, triggers and masked view (change_log_sql.h) as the
    // layout has them. SQLite's triggers read who writes from a table of the context;
    // PostgreSQL's run functions of the owner, which read it from transaction-local
    // settings. schema: the store's schema on PostgreSQL.
    virtual QStringList changeLogSchemaSql(const QString& schema, int layout) const = 0;
    // The triggers that log the table's rows, made again from its fields of that layout.
    virtual QStringList replaceChangeLogTriggersSql(const TableDef& table, int layout) const = 0;
    // The masked view made again, personal values withheld unless reveal holds.
    virtual QString maskedChangeLogViewSql(const QString& reveal) const = 0;
    // Inside a write transaction: tells the triggers who writes (SQLite: a row of the
    // context table; PostgreSQL: settings, after the lock that orders the log's
    // writers), and takes it back before the commit, so that a later writer is never
    // logged under it.
    virtual bool setChangeContext(QSqlQuery& q, const ChangeContext& context, QString* error) const = 0;
    virtual bool clearChangeContext(QSqlQuery& q, QString* error) const = 0;
    // The one entry of a bulk writer, inside its write transaction.
    virtual bool logSummary(QSqlQuery& q, const ChangeContext& context, const QString& text,
                            QString* error) const = 0;
    // Every read of the write transaction sees the store as it was when the write lock
    // was granted: SQLite's lock gives that already, PostgreSQL asks for repeatable read.
    virtual bool takeWriteSnapshot(QSqlQuery& q, QString* error) const = 0;
    // The same for a read transaction, which writes nothing.
    virtual bool takeReadSnapshot(QSqlQuery& q, QString* error) const = 0;
    // Whether the acting user reads the log whole, not its masked view: on SQLite
    // whoever may read personal values may read the file whole; on PostgreSQL the
    // holders of the update right whom the server gave the log itself.
    virtual bool readsChangeLogInFull(const Store& store) const = 0;
    // Whether a writer reads the log, and so can tell whether its write logged
    // anything: PostgreSQL's roles may not, and its sealing function finds for itself
    // whether anything waits.
    virtual bool writerReadsLog() const = 0;

    // Inside a write transaction: seals the next batch of entries after the chain's
    // end, and how many it sealed (audit_chain.h). SQLite seals in the program, from
    // end, read at the first batch and moved past each; PostgreSQL's function keeps
    // the end beside the log.
    virtual std::optional<qint64> sealBatch(const QSqlDatabase& db, std::optional<ChainEnd>& end,
                                            QString* error) const = 0;
    // Outside a transaction: the same for a batch that other writers left unsealed, in
    // a short write transaction of its own.
    virtual std::optional<qint64> sealBacklogBatch(const QSqlDatabase& db, std::optional<ChainEnd>& end,
                                                   QString* error) const = 0;
    // A batch that sealed fewer left nothing after it.
    virtual qint64 sealBatchSize() const = 0;
    // The step that makes PostgreSQL's sealing function seal a batch a call.
    virtual bool sealInBatches(QSqlQuery& q, QString* error) const = 0;

    // The digests of the entered values (value_digest.h). SQLite sums them with an
    // aggregate of the program's, made known to each connection; PostgreSQL's server
    // with functions of the store's.
    virtual void addDigestFunction(const QSqlDatabase& db) const = 0;
    // Inside a transaction: a table's digests of its fields of the layout, as it is now.
    virtual bool readTableDigests(QSqlQuery& q, const TableDef& table, int layout,
                                  std::map<QString, quint64>* digests, QString* error) const = 0;
    // Inside a bulk writer's transaction, after it wrote: one digest entry per table,
    // with its digests before and as they are now (on PostgreSQL computed and written
    // by a function of the owner's).
    virtual bool logDigests(const QSqlDatabase& db, const ChangeContext& context,
                            const std::array<std::map<QString, quint64>, 3>& before, QString* error) const = 0;
    // The step that starts the digests: PostgreSQL's functions; and the statement of a
    // table's first digest entry, two bound values: the table and its digest.
    virtual bool keepDigestFunctions(QSqlQuery& q, QString* error) const = 0;
    virtual QString digestBaselineSql() const = 0;
    // Runs select (its ? bound to values, each a text or a number of the program's)
    // and hands its rows to page a page at a time, while other queries of the
    // connection run between pages, until the rows end, page sets *stop or fails.
    // PostgreSQL's client holds one result at a time: there a cursor of that name
    // hands out the pages, the values written into its declaration.
    virtual bool forEachPage(const QSqlDatabase& db, const QString& cursor, const QString& select,
                             const QVariantList& values, int pageSize,
                             const std::function<bool(const std::vector<QSqlRecord>& rows, bool* stop)>& page,
                             QString* error) const = 0;

    // Word of changes another connection stored: the channel PostgreSQL's notices
    // come on (empty: none come, as on SQLite); and SQLite's count that moves when
    // another connection commits (nullopt on PostgreSQL, whose notices tell).
    virtual QString changeChannel(const QSqlDatabase& db) const = 0;
    virtual std::optional<qint64> dataVersion(const QSqlDatabase& db) const = 0;

    // The update right (access.h): on SQLite a row of the access table per
    // operating-system user, on PostgreSQL the membership of the store's role. One
    // bound value, the user: a row when the user holds the right; and the holders, by
    // name.
    virtual QString rightHolderSql() const = 0;
    virtual QString rightHoldersSql() const = 0;
    // Inside the logged write transaction, acting checked: grants the right to user
    // or revokes it (SQLite leaving a holder; PostgreSQL's functions check that).
    virtual bool changeRight(QSqlQuery& q, const QSqlDatabase& db, const QString& user, bool grant,
                             QString* error) const = 0;
    // Why user, a name of acceptable length, cannot hold the right: no account of this
    // machine (SQLite), or no role that logs in and is no group (PostgreSQL).
    virtual std::optional<QString> whyNoGrantee(const QSqlDatabase& db, const QString& user) const = 0;
    // The step that keeps the place a PostgreSQL store was made for (store_identity.h).
    virtual bool keepStorePlace(QSqlQuery& q, QString* error) const = 0;

    // Personal values (personal_values.h). Asks whether user reads them: SQLite by
    // the rule and the allowed users, PostgreSQL by the server's column privilege.
    virtual bool askMayReadPersonal(QSqlQuery& q, const QString& user, QString* error) const = 0;
    // Whether the user of this connection reads them.
    virtual bool readsPersonal(const QSqlDatabase& db) const = 0;
    // The users allowed besides the holders, by name.
    virtual QString personalReadersSql() const = 0;
    // Inside the logged write transaction of acting, a holder: the change, and
    // whether it changed anything.
    virtual std::optional<bool> changePersonalReaders(QSqlQuery& q, const QSqlDatabase& db, const QString& acting,
                                                      PersonalChange change, const QString& user,
                                                      QString* error) const = 0;
    // A restore: the readers as the source had them, logging nothing new.
    virtual bool restorePersonalReaders(QSqlQuery& q, const PersonalReaders& readers, QString* error) const = 0;
    // The steps of personal_steps.h.
    virtual bool keepPersonalValuesApart(QSqlQuery& q, int layout, QString* error) const = 0;
    virtual bool keepPersonalRuleForFields(QSqlQuery& q, int layout, QString* error) const = 0;

    // ---- Bulk loads, staged results, direct reads, copies and backups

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
    // A batch's staged rows into their temporary tables: one prepared insert stepped
    // for each row straight through SQLite (Qt's driver costs a few times the insert),
    // COPY through libpq on PostgreSQL (Qt's driver has none). insideTransaction: the
    // caller's write transaction holds the rows; otherwise they are sent in one of
    // their own where the engine needs one.
    virtual bool sendStagedRows(const QSqlDatabase& db, const std::vector<const StagedRows*>& tables,
                                bool insideTransaction, QString* error) const = 0;
    // Locks, until the transaction ends, the SALARY rows (s) whose version is still that
    // of their staged row (r in `employees`) and that have a result to store: one of
    // salaryDiffers (s, r) or of historyDiffers for a SALHIST row (h) and its staged row
    // (rh in `history`). PostgreSQL locks rows; SQLite's write lock holds all.
    virtual bool lockRowsToStore(const QSqlDatabase& db, const QString& employees, const QString& history,
                                 const QString& salaryDiffers, const QString& historyDiffers,
                                 QString* error) const = 0;
    // Whether a function of the store's owner stores a bulk write's staged rows
    // (PostgreSQL): it checks that the staged tables are the session's own temporary
    // tables, writes from them, marks its own statements as the bulk write and logs the
    // summary from its own counts (and, for entered values, the digests), so that no
    // caller marks a transaction or states what it did. The program's transaction is
    // then no bulk write of its own. SQLite's program stores them itself: the file's
    // permissions are the boundary there.
    virtual bool storesStagedRows() const = 0;
    // Where not storesStagedRows, inside a bulk load's logged write, around the
    // statements that delete and insert its rows: the load has left out every personal
    // and history row whose employee it does not store or find in the store, so the
    // row triggers that check each one's employee and raise its version stand aside
    // (letBulkLoadsCheckTheirDetails) until endLoadChecksDetails, which raises the
    // version of each employee named by `employees` (a SELECT of NAMEs) once.
    virtual bool markLoadChecksDetails(QSqlQuery& q, QString* error) const = 0;
    virtual bool endLoadChecksDetails(QSqlQuery& q, const QString& employees, QString* error) const = 0;
    // Where storesStagedRows, inside the logged write transaction: a bulk load's staged
    // tables (bulk_load.h; employees, personal rows, history, without a schema), each
    // row whose STAGE_STATE is toStore stored in STAGE_POS order, the three tables
    // emptied first with replace; the summary is origin and the rows inserted and
    // deleted.
    virtual bool storeStagedLoad(const QSqlDatabase& db, const QStringList& staged, int toStore, bool replace,
                                 const QString& origin, QString* error) const = 0;
    // Likewise a batch's staged results (staged_results.h; employees, history): only
    // computed results and what they were computed from are written; the summary is what
    // and the rows changed.
    virtual bool storeStagedResults(const QSqlDatabase& db, const QStringList& staged, const QString& basisKey,
                                    const QString& what, QString* error) const = 0;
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

    // ---- Read-only copies

    // Whether the connection reached a copy that follows another store and takes no
    // writes of its own: a PostgreSQL hot standby, which replays its primary's changes.
    // An SQLite file that cannot be written is found before it opens (prepareToOpen).
    virtual bool isFollowingCopy(const QSqlDatabase& db, bool* copy, QString* error) const = 0;
    // On a store opened read-only, which hears no notices: a count that moves as
    // changes arrive, compared at each look. The standby's position in its primary's
    // log as replayed; SQLite's data version.
    virtual std::optional<qint64> readOnlyVersion(const QSqlDatabase& db) const = 0;

    // ---- The pay schedule

    // What keeps the pay schedule's table (pay_schedule_rows.h) as the three tables are
    // kept: each change logged in the change log, an inserted or deleted row whole and
    // an update field by field, with the row's grade/step/effective day as its key,
    // and nothing while a bulk writer copies rows in; on PostgreSQL written only by the
    // holders of the update right, read by every user, refused on a copy until its
    // owner opens it, never truncated. schema: as functionSchema gives it.
    virtual QStringList payScheduleGuardsSql(const QString& schema) const = 0;
    // The comments for analysts on the tables and columns the step of that layout made.
    virtual QStringList payScheduleCommentsSql(int layout) const = 0;
    // The table's columns with their types as the catalogue names them, for the check at open.
    virtual QList<QPair<QString, QString>> payScheduleCatalogueColumns() const = 0;

    // ---- Imports

    // Rows an import gathers before it sends them to stageImportRows: enough that a
    // batch's own cost vanishes beside its rows'.
    virtual int importRowsPerBatch() const = 0;
    // A batch of an import's rows into its staging table `table` (with its schema),
    // values row after row, one for each of the table's columns in their order; the
    // types are the columns' own, one a column.
    // SQLite steps one prepared insert through its own library for each row: Qt's
    // driver looks every bound value up by a name it makes, and costs more than the
    // insert. PostgreSQL copies the rows in by COPY through libpq, as recompute's.
    virtual bool stageImportRows(const QSqlDatabase& db, const QString& table, const QStringList& types,
                                 const std::vector<QVariant>& values, QString* error) const = 0;
};

// The engine whose Qt driver opened db; its module was loaded before db was opened.
const Engine& engineOf(const QSqlDatabase& db);

}  // namespace salary::model

// The entry point of an engine's module, the one symbol the module shows.
extern "C" {
Q_DECL_EXPORT const salary::model::Engine* salary_store_engine();
}
