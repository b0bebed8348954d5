#pragma once

#include "model/engine.h"

namespace salary::model::postgres {

// A store in a PostgreSQL database, shared by the desktops of an office.
class PostgresEngine final : public Engine {
public:
    QString name() const override;
    QString qtDriverName() const override;

    QString columnType(const FieldDef& field) const override;
    QString nameCollation() const override;
    QString rowIdColumnDefinition(const QString& column) const override;
    QString foldedNameSql(const QString& column) const override;
    QString beginWriteSql() const override;
    QStringList employeeCountTriggersSql() const override;
    QString tableExistsSql() const override;
    QString columnExistsSql() const override;

    // ---- The schema, its upgrade path, opening and writing
    QString placeKind() const override;
    bool parseLocation(const QString& location, StoreLocation* where, QString* error) const override;
    bool locationHoldsPassword(const QString& location) const override;
    bool prepareToOpen(const StoreLocation& where, StoreOpening* opening, QString* error) const override;
    void setConnection(QSqlDatabase& db, const StoreLocation& where, bool readOnly) const override;
    void configureConnection(const QSqlDatabase& db) const override;
    void waitForLocks(const QSqlDatabase& db, LockWait* wait) const override;
    bool isStoreOfThisProgram(const QSqlDatabase& db, QString* error) const override;
    bool shareWithReaders(const QSqlDatabase& db, bool readOnly, QString* error) const override;
    bool claimOwnRoleIfCopy(const QSqlDatabase& db, const ChangeContext& context, bool* taken,
                                    QString* error) const override;
    bool mayUpgrade(const QSqlDatabase& db, int layout, QString* error) const override;
    bool keepCopyBeforeUpgrade(const QString& storeFile, int layout, QString* kept,
                                       QString* error) const override;
    QString actingUser(const QSqlDatabase& db) const override;
    bool isReadOnly(const QSqlDatabase& db) const override;
    bool transactionStillOpen(const QSqlDatabase& db) const override;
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

    // ---- The change log, the audit, rights and personal values

    // ---- Bulk loads, staged results, direct reads, copies and backups
};

}  // namespace salary::model::postgres
