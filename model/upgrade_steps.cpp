#include "upgrade_steps.h"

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

// Every personal and history row names an employee, whoever writes: foreign keys on
// PostgreSQL; triggers on SQLite, whose foreign keys are off unless each connection
// turns them on. Rows left without their employee by an earlier version go first, as
// deleting the employee would have taken them.
bool linkDetailsToEmployees(QSqlQuery& q, SqlDialect dialect, QString* error) {
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    QStringList sql;
    for (const char* detail : {"SALPERS", "SALHIST"}) {
        const QString rows = quoted(detail);
        sql << QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %2.%3 = %1.%3)")
                   .arg(rows, employees, name);
        if (dialect == SqlDialect::Postgres) {
            sql << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%3) "
                                  "ON UPDATE CASCADE ON DELETE CASCADE")
                       .arg(rows, quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE")), name, employees);
            continue;
        }
        const QString refuse = QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = NEW.%2) "
                                              "BEGIN SELECT RAISE(ABORT, 'no employee of this NAME'); END")
                                   .arg(employees, name);
        sql << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW %3")
                   .arg(quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE_INSERT")), rows, refuse)
            << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW %4")
                   .arg(quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE_UPDATE")), name, rows, refuse);
    }
    if (dialect == SqlDialect::Sqlite) {
        const QString salpers = quoted("SALPERS"), salhist = quoted("SALHIST");
        sql << QStringLiteral("CREATE TRIGGER \"SALARY_RENAME_DETAILS\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                              "BEGIN UPDATE %3 SET %1 = NEW.%1 WHERE %1 = OLD.%1; "
                              "UPDATE %4 SET %1 = NEW.%1 WHERE %1 = OLD.%1; END")
                   .arg(name, employees, salpers, salhist)
            << QStringLiteral("CREATE TRIGGER \"SALARY_DELETE_DETAILS\" AFTER DELETE ON %1 FOR EACH ROW "
                              "BEGIN DELETE FROM %2 WHERE %3 = OLD.%3; DELETE FROM %4 WHERE %3 = OLD.%3; END")
                   .arg(employees, salpers, name, salhist);
    }
    return runAll(q, sql, error);
}

constexpr std::array kSteps{
    UpgradeStep{"mark the store as this program's and keep the program versions", stampStore},
    UpgradeStep{"let no personal or history row be without its employee", linkDetailsToEmployees},
};

}  // namespace

std::span<const UpgradeStep> upgradeSteps() { return kSteps; }

}  // namespace salary::model
