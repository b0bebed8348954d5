/*
 * Declares how the general Engine interface is met for PostgreSQL, from the wording of single SQL
 * fragments to whole operations such as staging, copying and backing up. The methods are const and
 * the class has no fields: what an operation works on arrives as a connection, query or path, and
 * failures are reported by a false result with a text in error. Callers can therefore share one
 * instance.
 */
#pragma once

#include "model/engine.h"

namespace salary::model::postgres {

// A store in a PostgreSQL database, shared by the desktops of an office.
class PostgresEngine final : public Engine {
public:
    QString name() const override;
    QString qtDriverName() const override;

    QString columnType(const FieldDef& field) const override;
    // Begins with a space, to be appended to a column or its definition.
    QString nameCollation() const override;
    QString rowIdColumnDefinition(const QString& column) const override;
    QString foldedNameSql(const QString& column) const override;
    QString beginWriteSql() const override;
    // To be run in the order of the list: the second statement refers to the function the first
    // creates.
    QStringList employeeCountTriggersSql() const override;
    QString tableExistsSql() const override;
    // Two placeholders, bound in the order table, column. Both names compare in exact case, as
    // they were quoted at creation.
    QString columnExistsSql() const override;

    // ---- The schema, its upgrade path, opening and writing

    // ---- The change log, the audit, rights and personal values

    // ---- Bulk loads, staged results, direct reads, copies and backups
    int stagingValuesPerStatement() const override;
    QString temporarySchema() const override;
    QString temporaryIndexSql(const QString& index, const QString& table, const QString& columns) const override;
    QString stagingPositionType() const override;
    bool analyzeTemporaryTable(const QSqlDatabase& db, const QString& table, QString* error) const override;
    bool temporaryTableExists(const QSqlDatabase& db, const QString& name, bool* exists, QString* error) const override;
    QString distinctFromSql() const override;
    QString keyedTableSuffix() const override;
    bool sendStagedRows(const QSqlDatabase& db, const std::vector<StagedRows>& tables, bool insideTransaction,
                        QString* error) const override;
    bool lockRowsToStore(const QSqlDatabase& db, const QString& employees, const QString& history,
                         const QString& salaryDiffers, const QString& historyDiffers, QString* error) const override;
    std::unique_ptr<DirectReader> directReader(const QSqlDatabase& db) const override;
    bool copyRightHolders(const QSqlDatabase& target, StoreCopy* copied, QString* error) const override;
    bool beginLogCopy(const QSqlDatabase& target, QString* insertSql, QString* error) const override;
    bool endLogCopy(const QSqlDatabase& target, QString* error) const override;
    bool restartRowIds(const QSqlDatabase& target, QString* error) const override;
    bool writeBackup(const Store& store, const QString& path, QString* error) const override;
    bool settleClosedFile(const QString& path, QString* error) const override;
    bool createFilled(const StoreLocation& where, const QString& target, const OpenRules& rules,
                      QString* error) const override;
    // Succeeds on PostgreSQL without making a copy and leaves kept as it was, so a caller must not
    // take success as proof that a copy exists.
    bool keepCopyBeforeUpgrade(const QString& path, int layout, QString* kept, QString* error) const override;
};

}  // namespace salary::model::postgres
