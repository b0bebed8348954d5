/*
 * Gives the SQL text in which SQLite differs from other databases: column types, row ids, name
 * folding, starting a write, catalogue lookups and the employee count triggers. Nothing is run
 * here; the methods only build strings for their callers to execute.
 */
#include "sqlite_engine.h"

#include "model/sql_names.h"

namespace salary::model::sqlite {

QString SqliteEngine::name() const { return QStringLiteral("SQLite"); }
QString SqliteEngine::qtDriverName() const { return QStringLiteral("QSQLITE"); }

// SQLite takes only an affinity from these names and does not enforce the length: VARCHAR(30) is a
// text column that accepts longer text.
QString SqliteEngine::columnType(const FieldDef& field) const {
    switch (field.type) {
    case FieldType::Alpha: return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::Date: return QStringLiteral("TEXT");
    case FieldType::Logical: return QStringLiteral("SMALLINT");
    case FieldType::Number:
    case FieldType::Money: return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Bcd: return QStringLiteral("NUMERIC(32,%1)").arg(kBcdDecimals);
    }
    return {};
}

QString SqliteEngine::nameCollation() const { return {}; }

// NOCASE folds ASCII letters only: "ANNA" equals "anna", but "É" and "é" stay different.
QString SqliteEngine::foldedNameSql(const QString& column) const { return column + QStringLiteral(" COLLATE NOCASE"); }

QString SqliteEngine::rowIdColumnDefinition(const QString& column) const {
    // AUTOINCREMENT: a deleted row's id is never given to a new row, so a stale id
    // read by another program can never match a different entry.
    return column + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

// Takes the write lock at the start, so a transaction cannot read first and then fail to become a
// writer.
QString SqliteEngine::beginWriteSql() const { return QStringLiteral("BEGIN IMMEDIATE"); }

QString SqliteEngine::tableExistsSql() const {
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
}

QString SqliteEngine::columnExistsSql() const {
    return QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
}

// SQLite fires triggers once for each row, so inserting three employees adds 1 three times.
QStringList SqliteEngine::employeeCountTriggersSql() const {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), employees = quoted("SALARY");
    return {
        QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON %1 BEGIN "
                       "UPDATE %2 SET %3 = %3 + 1; END")
            .arg(employees, count, n),
        QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_DELETE\" AFTER DELETE ON %1 BEGIN "
                       "UPDATE %2 SET %3 = %3 - 1; END")
            .arg(employees, count, n),
    };
}

}  // namespace salary::model::sqlite
