#include "upgrade_steps.h"

#include "change_log_sql.h"
#include "digest_steps.h"
#include "engine.h"
#include "field_steps.h"
#include "pay_schedule_store.h"
#include "personal_steps.h"
#include "schema.h"
#include "seal_batch_steps.h"
#include "sql_names.h"
#include "sql_query.h"

#include <array>
#include <limits>
#include <vector>

namespace salary::model {
namespace {

// Marks a SQLite file as a store of this program, and keeps which program versions
// created and last upgraded the store.
bool stampStore(QSqlQuery& q, const Engine& engine, int, QString* error) {
    QStringList sql = engine.storeMarkSql();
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
bool linkDetailsToEmployees(QSqlQuery& q, const Engine& engine, int, QString* error) {
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    QStringList sql;
    for (const char* detail : {"SALPERS", "SALHIST"}) {
        const QString rows = quoted(detail);
        sql << QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %2.%3 = %1.%3)")
                   .arg(rows, employees, name)
            << engine.linkDetailSql(detail);
    }
    sql << engine.detailsFollowEmployeeSql();
    return runAll(q, sql, error);
}

bool keepChangeLog(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    const auto schema = engine.functionSchema(q, error);
    return schema && runAll(q, engine.changeLogSchemaSql(*schema, layout), error);
}

// The employee count moves once per statement where the engine's counter row leaves a
// dead version per update (PostgreSQL); SQLite updates the row in place, so its row
// triggers stay.
bool countEmployeesPerStatement(QSqlQuery& q, const Engine& engine, int, QString* error) {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), employees = quoted("SALARY");
    QStringList sql{QStringLiteral("UPDATE %1 SET %2 = (SELECT COUNT(*) FROM %3)").arg(count, n, employees)};
    return runAll(q, sql << engine.countPerStatementSql(), error);
}

// A version of the name order beside the employee count, raised by the same triggers
// whenever an employee comes, goes or is renamed: what is known of positions stays
// good while it is unchanged.
bool keepNameOrderVersion(QSqlQuery& q, const Engine& engine, int, QString* error) {
    const QString count = quoted(kCountTable), order = quoted(kNameOrderColumn);
    QStringList sql{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BIGINT NOT NULL DEFAULT 0").arg(count, order)};
    return runAll(q, sql << engine.nameOrderVersionSql(), error);
}

// An index of the names without regard to letter case, for the find box.
bool indexNamesForFind(QSqlQuery& q, const Engine& engine, int, QString* error) {
    const QString index = QStringLiteral("CREATE INDEX %1 ON \"SALARY\" (%2)");
    return runAll(q, {index.arg(quoted(kFindIndex), engine.findIndexKeySql())}, error);
}

// A step whose work is the engine's own.
template <bool (Engine::*step)(QSqlQuery&, int, QString*) const>
bool byEngine(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    return (engine.*step)(q, layout, error);
}

constexpr std::array kSteps{
    UpgradeStep{"mark the store as this program's and keep the program versions", stampStore},
    UpgradeStep{"let no personal or history row be without its employee", linkDetailsToEmployees},
    UpgradeStep{"let the database server keep the update right", byEngine<&Engine::keepUpdateRightOnServer>},
    UpgradeStep{"keep a version of each employee's inputs", byEngine<&Engine::versionEmployees>},
    UpgradeStep{"keep a change log of every change, written by triggers", keepChangeLog},
    UpgradeStep{"count the employees once per statement", countEmployeesPerStatement},
    UpgradeStep{"tell listening programs of every change", byEngine<&Engine::noticeChanges>},
    UpgradeStep{"keep a version of the name order", keepNameOrderVersion},
    UpgradeStep{"index the names for finding them in any letter case", indexNamesForFind},
    UpgradeStep{"keep what each employee's results were computed from", byEngine<&Engine::keepResultsBasis>},
    UpgradeStep{"keep the place the store was made for, so that a copy takes a role of its own",
                [](QSqlQuery& q, const Engine& engine, int, QString* error) {
                    return engine.keepStorePlace(q, error);
                }},
    UpgradeStep{"name the store's tables with their schema in every function, and keep the right's functions "
                "for its holders",
                byEngine<&Engine::nameTablesWithTheirSchema>},
    UpgradeStep{"refuse TRUNCATE of the employees' tables, and list the triggers to find one changed",
                byEngine<&Engine::refuseTruncateAndListTriggers>},
    UpgradeStep{"let personal values be a right of their own, read by all until a holder restricts them",
                keepPersonalValuesApart},
    UpgradeStep{"seal the change log a batch at a time", sealInBatches},
    UpgradeStep{"keep a digest of the entered values, so that a change behind the log's back is found",
                keepValueDigests},
    UpgradeStep{"make the views for analysts and comment every table and column",
                byEngine<&Engine::makeAnalystViews>},
    UpgradeStep{"log the rows a statement inserts or deletes once per statement",
                byEngine<&Engine::logRowsPerStatement>},
    UpgradeStep{"keep a pay schedule of what each grade and step pays, changed by the holders and logged",
                keepPaySchedule},
    UpgradeStep{"let only the store's owner mark a bulk write and log its summary: imports and batches store their "
                "staged rows through the owner's functions, which count what they wrote; and a grant or revoke of the "
                "update right logs itself",
                byEngine<&Engine::keepBulkWritesToOwner>},
    UpgradeStep{"let the store's owner be a role of its own that no one logs in as, acted as by its administrators",
                byEngine<&Engine::keepOwnerApart>},
    UpgradeStep{"raise each employee's version once per statement that inserts or deletes their personal or "
                "history rows",
                byEngine<&Engine::versionEmployeesPerStatement>},
    UpgradeStep{"let a bulk load that checks its personal and history rows' employees and raises their versions "
                "itself write them without the row triggers that do so for every other writer",
                byEngine<&Engine::letBulkLoadsCheckTheirDetails>},
};

// The steps with those a test added after them; empty while no test adds one.
std::vector<UpgradeStep>& stepsWithTestOnes() {
    static std::vector<UpgradeStep> steps;
    return steps;
}

}  // namespace

std::span<const UpgradeStep> upgradeSteps() {
    const auto& extended = stepsWithTestOnes();
    return extended.empty() ? std::span<const UpgradeStep>(kSteps) : std::span<const UpgradeStep>(extended);
}

int layoutLoggingRowsPerStatement() {
    const auto steps = upgradeSteps();
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].run == &byEngine<&Engine::logRowsPerStatement>)
            return kBaseSchemaVersion + static_cast<int>(i) + 1;
    return std::numeric_limits<int>::max();
}

void appendStepForTests(const UpgradeStep& step) {
    auto& steps = stepsWithTestOnes();
    if (steps.empty())
        steps.assign(kSteps.begin(), kSteps.end());
    steps.push_back(step);
}

void addFieldForTests(TableId table, FieldDef field) {
    field.since = currentSchemaVersion() + 1;
    appendFieldForTests(table, field);
    appendStepForTests({"add the fields of this layout", addFieldsOfLayout});
}

}  // namespace salary::model
