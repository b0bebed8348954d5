/*
 * Puts a store held in one SQLite file behind the Engine interface: callers ask for SQL text or
 * for an action and pass in the connection or query to use. The methods are const and the object
 * keeps nothing but its trigger list, so one engine can serve several connections. Opening runs
 * from parseLocation through prepareToOpen to setConnection, all before the connection opens;
 * configureConnection, isStoreOfThisProgram and shareWithReaders need it open.
 */
#pragma once

#include "sqlite_triggers_as_made.h"

#include "model/engine.h"

namespace salary::model::sqlite {

// A store in one SQLite file, written by one program at a time.
class SqliteEngine final : public Engine {
public:
    // listed: the triggers a store of this layout has, for changedTriggers.
    explicit SqliteEngine(TriggersAsMade listed) : listed_(listed) {}

    QString name() const override;
    // The methods that use the sqlite3 handle depend on this driver: sqliteHandle gives null for a
    // connection whose driver hands out another type.
    QString qtDriverName() const override;

    QString columnType(const FieldDef& field) const override;
    QString nameCollation() const override;
    QString rowIdColumnDefinition(const QString& column) const override;
    QString foldedNameSql(const QString& column) const override;
    QString beginWriteSql() const override;
    QStringList employeeCountTriggersSql() const override;
    // Takes one value, the table's name, and gives a row if it exists. Views do not count, and the
    // name must match in case.
    QString tableExistsSql() const override;
    // Takes two values in this order: the table, then the column. A row means the column exists;
    // its name must match in case.
    QString columnExistsSql() const override;

    // ---- The schema, its upgrade path, opening and writing
    QString placeKind() const override;
    // Refuses blank text only. The path is kept as given, with any spaces around it, and the file
    // itself is not looked at.
    bool parseLocation(const QString& location, StoreLocation* where, QString* error) const override;
    // Always false, since a location here is just a file path.
    bool locationHoldsPassword(const QString& location) const override;
    // Returns false with opening->absent set, and no error text, when the store must exist and
    // does not. Otherwise it decides readOnly and creates a missing file with a mode of at most
    // 0660. It may change the umask of the whole process; opening->heldUntilOpen restores it when
    // released, so it has to be kept until SQLite has made its -wal and -shm files, and no longer.
    bool prepareToOpen(const StoreLocation& where, StoreOpening* opening, QString* error) const override;
    // Must run before the connection opens, because Qt reads the name and options then. Read-only
    // opening uses a URI with immutable=1, under which SQLite takes no locks and does not look for
    // changes to the file.
    void setConnection(QSqlDatabase& db, const StoreLocation& where, bool readOnly) const override;
    // Needed once on each open connection: both the quoting rule and the digest function belong to
    // the connection, not to the file. On a closed one the quoting rule would silently not be set.
    void configureConnection(const QSqlDatabase& db) const override;
    // A connection has one busy handler, so a later call replaces the earlier wait, and so does
    // setting SQLite's busy timeout.
    void waitForLocks(const QSqlDatabase& db, LockWait* wait) const override;
    // Only reads. The file passes with this program's application_id, or with id 0 if it has no
    // schema objects or holds the version table. With id 0 and five tables, none of them the
    // version table, it is refused. A failed query also gives false.
    bool isStoreOfThisProgram(const QSqlDatabase& db, QString* error) const override;
    bool shareWithReaders(const QSqlDatabase& db, bool readOnly, QString* error) const override;
    // Succeeds with taken false and touches nothing; isFollowingCopy likewise reports that a store
    // here is no following copy.
    bool claimOwnRoleIfCopy(const QSqlDatabase& db, const ChangeContext& context, bool* taken,
                                    QString* error) const override;
    // Always yes, without asking the database.
    bool mayUpgrade(const QSqlDatabase& db, int layout, QString* error) const override;
    // Copies through a second connection to the file, so it works while the caller's own
    // connection holds the write lock, provided nothing has been written yet.
    bool keepCopyBeforeUpgrade(const QString& storeFile, int layout, QString* kept,
                                       QString* error) const override;
    // The operating system's effective user, as SQLite has no logins; the connection is not used.
    QString actingUser(const QSqlDatabase& db) const override;
    bool isReadOnly(const QSqlDatabase& db) const override;
    // Asks SQLite itself, because it can roll a transaction back without the caller's ROLLBACK.
    bool transactionStillOpen(const QSqlDatabase& db) const override;
    // True because a COMMIT that SQLite refuses as busy leaves the transaction open, to be tried
    // again or rolled back. transactionStillOpen tells which case it is.
    bool failedCommitMayStayOpen() const override;
    bool lockOutOtherCreators(QSqlQuery& q, QString* error) const override;
    bool grantRightToCreator(const QSqlDatabase& db, QSqlQuery& q, const QString& creator,
                                     QString* error) const override;
    bool listTriggersAsMade(QSqlQuery& q, QString* error) const override;
    std::optional<QStringList> changedTriggers(const QSqlDatabase& db, QString* error) const override;
    QString catalogueType(const FieldDef& field) const override;
    QString catalogueIntegerType() const override;
    QString catalogueTextType() const override;
    QString storedColumnsSql() const override;
    QString findNameSql(FindFrom from) const override;
    QString findIndexKeySql() const override;
    QStringList storeMarkSql() const override;
    QStringList linkDetailSql(const char* detail) const override;
    QStringList detailsFollowEmployeeSql() const override;
    QStringList countPerStatementSql() const override;
    QStringList nameOrderVersionSql() const override;
    QStringList replaceInputsVersionTriggerSql(TableId id, int layout) const override;
    std::optional<QString> functionSchema(QSqlQuery& q, QString* error) const override;
    bool keepUpdateRightOnServer(QSqlQuery& q, int layout, QString* error) const override;
    bool versionEmployees(QSqlQuery& q, int layout, QString* error) const override;
    bool noticeChanges(QSqlQuery& q, int layout, QString* error) const override;
    bool keepResultsBasis(QSqlQuery& q, int layout, QString* error) const override;
    bool nameTablesWithTheirSchema(QSqlQuery& q, int layout, QString* error) const override;
    bool refuseTruncateAndListTriggers(QSqlQuery& q, int layout, QString* error) const override;
    bool makeAnalystViews(QSqlQuery& q, int layout, QString* error) const override;
    bool logRowsPerStatement(QSqlQuery& q, int layout, QString* error) const override;

    bool keepBulkWritesToOwner(QSqlQuery& q, int layout, QString* error) const override;
    bool keepOwnerApart(QSqlQuery& q, int layout, QString* error) const override;
    bool versionEmployeesPerStatement(QSqlQuery& q, int layout, QString* error) const override;
    bool letBulkLoadsCheckTheirDetails(QSqlQuery& q, int layout, QString* error) const override;
    bool actAsOwner(QSqlQuery& q, QString* error) const override;

    // ---- The change log, the audit, rights and personal values
    QStringList changeLogSchemaSql(const QString& schema, int layout) const override;
    QStringList replaceChangeLogTriggersSql(const TableDef& table, int layout) const override;
    QString maskedChangeLogViewSql(const QString& reveal) const override;
    bool setChangeContext(QSqlQuery& q, const ChangeContext& context, QString* error) const override;
    bool clearChangeContext(QSqlQuery& q, QString* error) const override;
    bool logSummary(QSqlQuery& q, const ChangeContext& context, const QString& text, QString* error) const override;
    bool takeWriteSnapshot(QSqlQuery& q, QString* error) const override;
    bool takeReadSnapshot(QSqlQuery& q, QString* error) const override;
    bool readsChangeLogInFull(const Store& store) const override;
    bool writerReadsLog() const override;
    std::optional<qint64> sealBatch(const QSqlDatabase& db, std::optional<ChainEnd>& end,
                                    QString* error) const override;
    std::optional<qint64> sealBacklogBatch(const QSqlDatabase& db, std::optional<ChainEnd>& end,
                                           QString* error) const override;
    qint64 sealBatchSize() const override;
    bool sealInBatches(QSqlQuery& q, QString* error) const override;
    // configureConnection calls this for each connection, since SQLite keeps functions added by a
    // program with the connection only.
    void addDigestFunction(const QSqlDatabase& db) const override;
    bool readTableDigests(QSqlQuery& q, const TableDef& table, int layout, std::map<QString, quint64>* digests,
                          QString* error) const override;
    bool logDigests(const QSqlDatabase& db, const ChangeContext& context,
                    const std::array<std::map<QString, quint64>, 3>& before, QString* error) const override;
    bool keepDigestFunctions(QSqlQuery& q, QString* error) const override;
    QString digestBaselineSql() const override;
    bool forEachPage(const QSqlDatabase& db, const QString& cursor, const QString& select,
                     const QVariantList& values, int pageSize,
                     const std::function<bool(const std::vector<QSqlRecord>& rows, bool* stop)>& page,
                     QString* error) const override;
    QString changeChannel(const QSqlDatabase& db) const override;
    std::optional<qint64> dataVersion(const QSqlDatabase& db) const override;
    QString rightHolderSql() const override;
    QString rightHoldersSql() const override;
    bool changeRight(QSqlQuery& q, const QSqlDatabase& db, const QString& user, bool grant,
                     QString* error) const override;
    std::optional<QString> whyNoGrantee(const QSqlDatabase& db, const QString& user) const override;
    bool keepStorePlace(QSqlQuery& q, QString* error) const override;
    bool askMayReadPersonal(QSqlQuery& q, const QString& user, QString* error) const override;
    bool readsPersonal(const QSqlDatabase& db) const override;
    QString personalReadersSql() const override;
    std::optional<bool> changePersonalReaders(QSqlQuery& q, const QSqlDatabase& db, const QString& acting,
                                              PersonalChange change, const QString& user,
                                              QString* error) const override;
    bool restorePersonalReaders(QSqlQuery& q, const PersonalReaders& readers, QString* error) const override;
    bool keepPersonalValuesApart(QSqlQuery& q, int layout, QString* error) const override;
    bool keepPersonalRuleForFields(QSqlQuery& q, int layout, QString* error) const override;

    // ---- Bulk loads, staged results, direct reads, copies and backups
    QString temporarySchema() const override;
    QString temporaryIndexSql(const QString& index, const QString& table, const QString& columns) const override;
    QString stagingPositionType() const override;
    bool analyzeTemporaryTable(const QSqlDatabase& db, const QString& table, QString* error) const override;
    bool temporaryTableExists(const QSqlDatabase& db, const QString& name, bool* exists, QString* error) const override;
    QString distinctFromSql() const override;
    QString keyedTableSuffix() const override;
    bool sendStagedRows(const QSqlDatabase& db, const std::vector<const StagedRows*>& tables,
                        bool insideTransaction, QString* error) const override;
    bool lockRowsToStore(const QSqlDatabase& db, const QString& employees, const QString& history,
                         const QString& salaryDiffers, const QString& historyDiffers, QString* error) const override;
    bool storesStagedRows() const override;
    bool markLoadChecksDetails(QSqlQuery& q, QString* error) const override;
    bool endLoadChecksDetails(QSqlQuery& q, const QString& employees, QString* error) const override;
    bool storeStagedLoad(const QSqlDatabase& db, const QStringList& staged, int toStore, bool replace,
                         const QString& origin, QString* error) const override;
    bool storeStagedResults(const QSqlDatabase& db, const QStringList& staged, const QString& basisKey,
                            const QString& what, QString* error) const override;
    // Null when the connection has no sqlite3 handle, so callers must check. The reader uses the
    // connection's handle without owning it and must go before the connection closes.
    std::unique_ptr<DirectReader> directReader(const QSqlDatabase& db) const override;
    bool copyRightHolders(const QSqlDatabase& target, StoreCopy* copied, QString* error) const override;
    bool beginLogCopy(const QSqlDatabase& target, QString* insertSql, QString* error) const override;
    bool endLogCopy(const QSqlDatabase& target, QString* error) const override;
    bool restartRowIds(const QSqlDatabase& target, QString* error) const override;
    bool writeBackup(const Store& store, const QString& path, QString* error) const override;
    bool settleClosedFile(const QString& path, QString* error) const override;
    bool createFilled(const StoreLocation& where, const QString& target, const OpenRules& rules,
                      QString* error) const override;

    // ---- Read-only copies
    bool isFollowingCopy(const QSqlDatabase& db, bool* copy, QString* error) const override;
    // Gives the same number as dataVersion; SQLite has no separate source for read-only
    // connections.
    std::optional<qint64> readOnlyVersion(const QSqlDatabase& db) const override;

    // ---- The pay schedule
    QStringList payScheduleGuardsSql(const QString& schema) const override;
    QStringList payScheduleCommentsSql(int layout) const override;
    QList<QPair<QString, QString>> payScheduleCatalogueColumns() const override;

    // ---- Imports
    int importRowsPerBatch() const override;
    // The values lie row after row in one flat list, and types serves only for its length, the
    // number of columns. With 3 types, values[4] is the second column of the second row.
    bool stageImportRows(const QSqlDatabase& db, const QString& table, const QStringList& types,
                         const std::vector<QVariant>& values, QString* error) const override;

private:
    // Set once by the constructor and not changed by the const methods.
    TriggersAsMade listed_;
};

}  // namespace salary::model::sqlite
