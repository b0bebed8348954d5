// The upgrade steps' work on SQLite.
#include "sqlite_engine.h"

#include "sqlite_change_log_sql.h"

#include "model/access.h"
#include "model/change_log_sql.h"
#include "model/row_version_steps.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

#include <QSqlQuery>

namespace salary::model::sqlite {
namespace {

// One statement for a trigger's body, its semicolon included, that adds 1 to the version of the
// employee a row belongs to. The argument is the trigger's own row name, so raise("OLD") ends in
// WHERE "NAME" = OLD."NAME". Where no employee has that name it updates nothing and raises no
// error.
QString raise(const char* row) {
    return QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = %4.%3;")
        .arg(quoted("SALARY"), quoted(kRowVersionColumn), quoted("NAME"), QLatin1String(row));
}

// A detail row's employee is missing: the condition, and what the trigger then does.
QString noEmployeeSql() {
    // A NULL name equals no employee's, so the condition holds for it too and the row is refused.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = NEW.%2)").arg(quoted("SALARY"), quoted("NAME"));
}
// Just the body, without a WHEN, so that each trigger can put its own condition before it. ABORT
// undoes the statement that fired the trigger and leaves the transaction open.
const QString kRefuseNoEmployee = QStringLiteral("BEGIN SELECT RAISE(ABORT, 'no employee of this NAME'); END");

// The trigger that raises an employee's version when an update names one of the columns
// versionInputColumns gives for this table and layout. It is shared by the step that first makes
// the versions and the one that replaces a trigger for another layout.
QString inputsTriggerSql(TableId id, int layout) {
    const QString rows = quoted(table(id).name), inputs = versionInputColumns(id, layout);
    // Without input columns the OF clause is left out, and the trigger then fires on an update of
    // any column.
    const QString of = inputs.isEmpty() ? QString() : QStringLiteral("OF ") + inputs;
    // The employee's own row is found by its new name: after a rename the old one is no longer
    // there.
    if (id == TableId::Salary)
        return QStringLiteral("CREATE TRIGGER \"SALARY_VERSION\" AFTER UPDATE %1 ON %2 FOR EACH ROW BEGIN %3 END")
            .arg(of, rows, raise("NEW"));
    // A detail row may move from one employee to another, and both have then changed. Where the
    // name stays, both statements meet the same employee, and a version of 5 becomes 7: versions
    // are to be compared for equality, not read as a count of changes.
    return QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE %2 ON %3 FOR EACH ROW BEGIN %4 %5 END")
        .arg(quoted(versionTriggerName(id)), of, rows, raise("OLD"), raise("NEW"));
}

}  // namespace

// The write transaction's lock keeps a second creator waiting.
bool SqliteEngine::lockOutOtherCreators(QSqlQuery&, QString*) const { return true; }

bool SqliteEngine::grantRightToCreator(const QSqlDatabase& db, QSqlQuery&, const QString& creator,
                                       QString* error) const {
    return grantRight(db, creator, error);
}

// The file's permissions are the boundary; the list of triggers as made is a store
// made in memory.
bool SqliteEngine::listTriggersAsMade(QSqlQuery&, QString*) const { return true; }

QStringList SqliteEngine::storeMarkSql() const {
    return {QStringLiteral("PRAGMA application_id = %1").arg(kSqliteApplicationId)};
}

// Triggers: SQLite's foreign keys are off unless each connection turns them on.
QStringList SqliteEngine::linkDetailSql(const char* detail) const {
    const QString name = quoted("NAME"), rows = quoted(detail);
    // Both triggers run BEFORE the write and share this condition and body. The update trigger is
    // limited to NAME, so other changes to a detail row cost no lookup.
    const QString refuse = QStringLiteral("WHEN %1 %2").arg(noEmployeeSql(), kRefuseNoEmployee);
    return {QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW %3")
                .arg(quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE_INSERT")), rows, refuse),
            QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW %4")
                .arg(quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE_UPDATE")), name, rows, refuse)};
}

// AFTER matters for the rename: the employee already has the new name when the details are
// updated, so the check linkDetailSql puts on a detail's NAME finds it. Run before, that check
// would refuse the rename.
QStringList SqliteEngine::detailsFollowEmployeeSql() const {
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    const QString salpers = quoted("SALPERS"), salhist = quoted("SALHIST");
    return {QStringLiteral("CREATE TRIGGER \"SALARY_RENAME_DETAILS\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                           "BEGIN UPDATE %3 SET %1 = NEW.%1 WHERE %1 = OLD.%1; "
                           "UPDATE %4 SET %1 = NEW.%1 WHERE %1 = OLD.%1; END")
                .arg(name, employees, salpers, salhist),
            QStringLiteral("CREATE TRIGGER \"SALARY_DELETE_DETAILS\" AFTER DELETE ON %1 FOR EACH ROW "
                           "BEGIN DELETE FROM %2 WHERE %3 = OLD.%3; DELETE FROM %4 WHERE %3 = OLD.%3; END")
                .arg(employees, salpers, name, salhist)};
}

// SQLite updates the counter row in place, so its row triggers stay.
QStringList SqliteEngine::countPerStatementSql() const { return {}; }

// Gives the counter row a second number that rises whenever the list of names changes. From a
// count of 10 and an order of 4, an insert gives 11 and 5, a delete then 10 and 6, and a rename 10
// and 7. The drops have no IF EXISTS, so the two count triggers must already be there.
QStringList SqliteEngine::nameOrderVersionSql() const {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), order = quoted(kNameOrderColumn);
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    // An assignment for a SET list, not a whole statement; the name hides the function raise in
    // this method.
    const QString raise = QStringLiteral("%1 = %1 + 1").arg(order);
    // The counter row is written once per row either way: one UPDATE for both.
    return {QStringLiteral("DROP TRIGGER \"SALARY_COUNT_INSERT\""),
            QStringLiteral("DROP TRIGGER \"SALARY_COUNT_DELETE\""),
            QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON %1 BEGIN "
                           "UPDATE %2 SET %3 = %3 + 1, %4; END")
                .arg(employees, count, n, raise),
            QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_DELETE\" AFTER DELETE ON %1 BEGIN "
                           "UPDATE %2 SET %3 = %3 - 1, %4; END")
                .arg(employees, count, n, raise),
            QStringLiteral("CREATE TRIGGER \"SALARY_NAME_ORDER\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                           "WHEN OLD.%1 IS NOT NEW.%1 BEGIN UPDATE %3 SET %4; END")
                .arg(name, employees, count, raise)};
}

// SQLite cannot replace a trigger in place, hence the drop first. For SALARY, inputsTriggerSql
// writes the name out itself, so versionTriggerName must give the same one, or the old trigger
// stays and the CREATE fails on its name.
QStringList SqliteEngine::replaceInputsVersionTriggerSql(TableId id, int layout) const {
    return {QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(versionTriggerName(id))),
            inputsTriggerSql(id, layout)};
}

// The optional is set, not nullopt, so the answer does not read as a failure.
std::optional<QString> SqliteEngine::functionSchema(QSqlQuery&, QString*) const { return QString(); }

// SQLite has no GRANT or REVOKE, so there is no right to keep.
bool SqliteEngine::keepUpdateRightOnServer(QSqlQuery&, int, QString*) const { return true; }

// SQLite adds a NOT NULL column only with a default that is not null; employees already stored
// start at version 0.
bool SqliteEngine::versionEmployees(QSqlQuery& q, int layout, QString* error) const {
    const QString employees = quoted("SALARY"), version = quoted(kRowVersionColumn);
    QStringList sql;
    sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0").arg(employees, version)
        << inputsTriggerSql(TableId::Salary, layout);
    // An inserted row has just NEW and a deleted one just OLD, so each raises one employee;
    // updates go through inputsTriggerSql. When a deleted employee's details follow it, raise
    // finds no employee left and does nothing. letBulkLoadsCheckTheirDetails builds these same
    // names again to drop the triggers, so they must stay alike.
    for (const TableId detail : {TableId::Salpers, TableId::Salhist}) {
        const QString prefix = QLatin1String(table(detail).name) + QStringLiteral("_VERSION_");
        const QString rows = quoted(table(detail).name);
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW BEGIN %3 END")
                   .arg(quoted(prefix + QStringLiteral("INSERT")), rows, raise("NEW"))
            << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW BEGIN %3 END")
                   .arg(quoted(prefix + QStringLiteral("DELETE")), rows, raise("OLD"))
            << inputsTriggerSql(detail, layout);
    }
    return runAll(q, sql, error);
}

bool SqliteEngine::noticeChanges(QSqlQuery&, int, QString*) const { return true; }

// SQLite has no statement triggers: the row triggers stay.
bool SqliteEngine::versionEmployeesPerStatement(QSqlQuery&, int, QString*) const { return true; }

// An import's INSERT ... SELECT of a million history rows spent two thirds of its
// time in these triggers, an employee lookup and an update of the employee's row for
// each row; the load checks its rows by joins and raises each version once instead.
bool SqliteEngine::letBulkLoadsCheckTheirDetails(QSqlQuery& q, int, QString* error) const {
    // Becomes the WHEN of the triggers below: they do their work where it holds and are skipped
    // where it does not.
    const QString unchecked = sqliteDetailsUncheckedCondition();
    QStringList sql{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 SMALLINT NOT NULL DEFAULT 0")
                        .arg(quoted(kChangeContextTable), quoted(kDetailsCheckedColumn))};
    // Each trigger is dropped and made again under its name with the condition added, so the steps
    // that first made them must have run. The update triggers are left as they are and go on
    // checking and raising versions during a load.
    for (const TableId detail : {TableId::Salpers, TableId::Salhist}) {
        const QString prefix = QLatin1String(table(detail).name), rows = quoted(table(detail).name);
        const QString employee = quoted(prefix + QStringLiteral("_EMPLOYEE_INSERT"));
        const QString inserted = quoted(prefix + QStringLiteral("_VERSION_INSERT"));
        const QString deleted = quoted(prefix + QStringLiteral("_VERSION_DELETE"));
        sql << QStringLiteral("DROP TRIGGER %1").arg(employee)
            << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW WHEN %3 AND %4 %5")
                   .arg(employee, rows, unchecked, noEmployeeSql(), kRefuseNoEmployee)
            << QStringLiteral("DROP TRIGGER %1").arg(inserted)
            << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN %3 BEGIN %4 END")
                   .arg(inserted, rows, unchecked, raise("NEW"))
            << QStringLiteral("DROP TRIGGER %1").arg(deleted)
            << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW WHEN %3 BEGIN %4 END")
                   .arg(deleted, rows, unchecked, raise("OLD"));
    }
    return runAll(q, sql, error);
}

// Adds the version an employee's stored results were computed from and the key they were computed
// for. Both are NULL for employees already stored, which means no known basis. The triggers clear
// that version when results are written outside a bulk write.
bool SqliteEngine::keepResultsBasis(QSqlQuery& q, int, QString* error) const {
    const QString employees = quoted("SALARY"), name = quoted("NAME"), basis = quoted(kResultsVersionColumn);
    // The key stays and just the version goes. The IS NOT NULL test spares a second write of the
    // employee's row when several of its history rows are updated.
    const QString forget = QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = NEW.%3 AND %2 IS NOT NULL;")
                               .arg(employees, basis, name);
    // UPDATE OF fires when a result column is named in the SET, even if its value stays the same.
    // Without the bulk condition, an update that writes results and their basis together would
    // have the basis cleared again at once. SALHIST has no basis column to test in its WHEN, so
    // there the test inside the statement does that work.
    return runAll(q,
                  {
                      QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(employees, basis),
                      QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(employees, quoted(kResultsForColumn)),
                      QStringLiteral("CREATE TRIGGER \"SALARY_RESULTS_WRITTEN\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                                     "WHEN NEW.%3 IS NOT NULL AND %4 BEGIN %5 END")
                          .arg(quotedList(kSalaryResultColumns), employees, basis, sqliteNotBulkCondition(), forget),
                      QStringLiteral("CREATE TRIGGER \"SALHIST_RESULTS_WRITTEN\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                                     "WHEN %3 BEGIN %4 END")
                          .arg(quotedList(kHistoryResultColumns), quoted("SALHIST"), sqliteNotBulkCondition(), forget),
                  },
                  error);
}

// SQLite has no functions to name tables in, and no TRUNCATE.
bool SqliteEngine::nameTablesWithTheirSchema(QSqlQuery&, int, QString*) const { return true; }
bool SqliteEngine::refuseTruncateAndListTriggers(QSqlQuery&, int, QString*) const { return true; }

// Analysts read a server's store; a file has no views.
bool SqliteEngine::makeAnalystViews(QSqlQuery&, int, QString*) const { return true; }

// SQLite's row triggers cost no function call or order lock per row.
bool SqliteEngine::logRowsPerStatement(QSqlQuery&, int, QString*) const { return true; }

}  // namespace salary::model::sqlite
