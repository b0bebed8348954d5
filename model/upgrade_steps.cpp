#include "upgrade_steps.h"

#include "change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"

#include <array>

namespace salary::model {
namespace {

bool runAll(QSqlQuery& q, const QStringList& statements, QString* error) {
    for (const QString& sql : statements)
        if (!run(q, sql, {}, error))
            return false;
    return true;
}

// Marks a SQLite file as a store of this program, and keeps which program versions
// created and last upgraded the store.
bool stampStore(QSqlQuery& q, SqlDialect dialect, QString* error) {
    QStringList sql;
    if (dialect == SqlDialect::Sqlite)
        sql << QStringLiteral("PRAGMA application_id = %1").arg(kSqliteApplicationId);
    const QString version = quoted(kVersionTable);
    sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3)")
               .arg(version, quoted(kCreatedByColumn))
               .arg(kProgramVersionSize)
        << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3)")
               .arg(version, quoted(kUpgradedByColumn))
               .arg(kProgramVersionSize);
    return runAll(q, sql, error);
}

bool keepChangeLog(QSqlQuery& q, SqlDialect dialect, QString* error) {
    QString schema;
    if (dialect == SqlDialect::Postgres) {
        if (!run(q, QStringLiteral("SELECT current_schema()"), {}, error))
            return false;
        schema = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (schema.isEmpty()) {
            *error = QStringLiteral("the connection's search_path names no schema to keep the store in.");
            return false;
        }
    }
    return runAll(q, changeLogSchemaSql(dialect, schema), error);
}

constexpr std::array kSteps{
    UpgradeStep{"mark the store as this program's and keep the program versions", stampStore},
    UpgradeStep{"keep a change log of every change, written by triggers", keepChangeLog},
};

}  // namespace

std::span<const UpgradeStep> upgradeSteps() { return kSteps; }

}  // namespace salary::model
