#pragma once

#include "model/engine.h"

namespace salary::model::sqlite {

// A store in one SQLite file, written by one program at a time.
class SqliteEngine final : public Engine {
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

    // ---- The change log, the audit, rights and personal values

    // ---- Bulk loads, staged results, direct reads, copies and backups
};

}  // namespace salary::model::sqlite
