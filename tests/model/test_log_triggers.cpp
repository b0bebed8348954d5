// The triggers that log and count the store's rows against whoever would go round
// them: tables of a caller's own named as the store's, TRUNCATE, triggers disabled,
// dropped or replaced, and a log table with a column gone.
#include "test_stores.h"

#include "support/shell_statement.h"

#include "model/change_entries.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

#include <limits>

namespace salary::model::testing {
namespace {

const QString kName = QStringLiteral("DOE, JANE");

using salary::testing::shell;

// Gives the first column of the first row. A statement that fails and one that finds no row both
// give an invalid QVariant, which reads as 0 or false when converted.
QVariant valueOf(const Store& store, const QString& sql) {
    QSqlQuery q(store.database());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Reads the whole log from entry 0 with no practical limit and takes the id of the last entry. An
// empty log gives 0, which readChangesAfter then takes as the start of the log.
qint64 lastEntry(const Store& store) {
    QString error;
    const auto entries = readChangesAfter(store.database(), 0, std::numeric_limits<qint64>::max(), &error);
    return entries && !entries->empty() ? entries->back().id() : 0;
}

// Runs once for each backend. Tests of roles, search_path or TRUNCATE skip themselves on SQLite;
// the others choose their statements by postgres().
class LogTriggersTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void tablesOfTheCallersOwnStandInForNoneOfTheStores();
    void onlyHoldersRunTheFunctionsOfTheRight();
    void truncateOfAnEmployeesTableIsRefused_data();
    void truncateOfAnEmployeesTableIsRefused();
    void aTriggerChangedOutsideTheProgramStopsChanges_data();
    void aTriggerChangedOutsideTheProgramStopsChanges();
    void aLogWithAColumnDroppedIsNotOpened();

private:
    bool postgres() const { return backend() == Backend::Postgres; }
    // A store with one employee and one history row, the owner's.
    std::unique_ptr<Store> storeWithEmployee(const QString& location);
    // Takes what follows the last "%3D", the encoded equals sign: a location ending in
    // "search_path%3Dt7" gives "t7". Only the PostgreSQL tests use it.
    QString schemaOf(const QString& location) const { return location.section(QStringLiteral("%3D"), -1); }
};

// Both rows go in with one apply. A store that does not open and a write that fails both end in a
// null pointer, so callers have a single thing to check.
std::unique_ptr<Store> LogTriggersTest::storeWithEmployee(const QString& location) {
    auto store = openStore(location);
    if (store && !store->apply({inserted(row(TableId::Salary, kName)),
                                inserted(row(TableId::Salhist, kName, {{"PerDay", 100.0}}))})
                      .ok())
        return nullptr;
    return store;
}

// PostgreSQL: a holder's temporary tables (which come first in the holder's
// search_path) and functions named as the store's take none of the triggers' writes.
void LogTriggersTest::tablesOfTheCallersOwnStandInForNoneOfTheStores() {
    if (!postgres())
        QSKIP("SQLite has no search_path");
    const QString location = newLocation();
    auto owner = storeWithEmployee(location);
    QVERIFY(owner);
    // The role has to exist before it can be granted anything or connect.
    ensureDatabaseUser(QStringLiteral("holder"));
    QString error;
    QVERIFY2(owner->grant(QStringLiteral("holder"), &error), qPrintable(error));
    auto holder = openStore(locationAs(location, QStringLiteral("holder")));
    QVERIFY(holder);
    // The holder's statements need the schema spelled out: a bare "SALARY" in that session would
    // find the temporary table first.
    const QString store = schemaOf(location);
    // CREATE TABLE AS copies rows and columns but no triggers. Each copy therefore starts with the
    // store's present content, one employee and the current row version, and would change only if
    // something wrote to it by name. The checks at the end rely on that.
    for (const char* table : {"SALARY", "SALPERS", "SALHIST", "SALARY_COUNT", "SALARY_ACCESS", "SALARY_CHANGE_LOG",
                              "SALARY_STORE_PLACE"})
        QVERIFY2(shell(*holder, QStringLiteral("CREATE TEMP TABLE \"%1\" AS SELECT * FROM %2.\"%1\"")
                                    .arg(QLatin1String(table), store), &error),
                 qPrintable(error));
    for (const QString& sql :
         {QStringLiteral("CREATE TEMP TABLE \"SALARY_CHANGE_LOG_ORDER\" (\"NOTHING\" SMALLINT)"),
          QStringLiteral("CREATE TEMP TABLE \"SALARY_CHANGE_BULK\" AS SELECT txid_current() AS \"TX\""),
          QStringLiteral("CREATE FUNCTION pg_temp.salary_update_role() RETURNS text LANGUAGE sql AS $$ SELECT 'x' $$"),
          QStringLiteral("CREATE FUNCTION pg_temp.salary_store_in_place() RETURNS boolean LANGUAGE sql AS "
                         "$$ SELECT false $$")})
        QVERIFY2(shell(*holder, sql, &error), qPrintable(error));
    // Taken after the copy, which already holds the entries written when the store was filled, so
    // the later check is for no change and not for zero.
    const QVariant shadowLog = valueOf(*holder, QStringLiteral("SELECT count(*) FROM pg_temp.\"SALARY_CHANGE_LOG\""));

    // Asked through the owner's connection, which has no temporary tables, so the bare name means
    // the store's own table.
    const auto version = [&] {
        return valueOf(*owner, QStringLiteral("SELECT \"ROW_VERSION\" FROM \"SALARY\" WHERE \"NAME\" = 'DOE, JANE'"))
            .toLongLong();
    };
    // The baselines are read before the holder writes, so that the checks below measure these five
    // statements alone.
    const qint64 versionBefore = version(), entryBefore = lastEntry(*owner);
    const auto orderBefore = owner->nameOrderVersion();
    // The order matters. The history row inserted without a PerDay is the only one the DELETE
    // matches, since the other was just set to 120, and ROE, RAY has to be there before he is
    // renamed. Each statement touches one row, and the one UPDATE of a history row changes one
    // field.
    for (const QString& sql :
         {QStringLiteral("INSERT INTO %1.\"SALARY\" (\"NAME\") VALUES ('ROE, RAY')"),
          QStringLiteral("UPDATE %1.\"SALHIST\" SET \"PerDay\" = 120 WHERE \"NAME\" = 'DOE, JANE'"),
          QStringLiteral("INSERT INTO %1.\"SALHIST\" (\"NAME\") VALUES ('DOE, JANE')"),
          QStringLiteral("DELETE FROM %1.\"SALHIST\" WHERE \"NAME\" = 'DOE, JANE' AND \"PerDay\" IS NULL"),
          QStringLiteral("UPDATE %1.\"SALARY\" SET \"NAME\" = 'ROE, RAYMOND' WHERE \"NAME\" = 'ROE, RAY'")})
        QVERIFY2(shell(*holder, sql.arg(store), &error), qPrintable(error));

    // One employee from the setup plus ROE makes two; the rename adds none.
    QCOMPARE(owner->employeeCount(), qint64{2});
    // The update's row trigger raises it for the old name and the new; the insert's and
    // the delete's statements once each.
    QCOMPARE(version(), versionBefore + 4);
    // Both versions are optional, so they are tested before they are read.
    QVERIFY(owner->nameOrderVersion() && orderBefore && *owner->nameOrderVersion() > *orderBefore);
    QString read;
    // The limit of 100 is well above the five expected, so surplus entries would show up in the
    // count.
    const auto entries = readChangesAfter(owner->database(), entryBefore, 100, &read);
    QVERIFY2(entries, qPrintable(read));
    QCOMPARE(entries->size(), std::size_t{5});
    for (const ChangeEntry& e : *entries)
        QCOMPARE(e.text(ChangeEntry::DbUser), QStringLiteral("holder"));
    // And the holder's own tables are as they were made.
    QCOMPARE(valueOf(*holder, QStringLiteral("SELECT count(*) FROM pg_temp.\"SALARY_CHANGE_LOG\"")), shadowLog);
    // Still 1, the count at the time of the copy, while the store's own count has gone to 2.
    QCOMPARE(valueOf(*holder, QStringLiteral("SELECT \"EMPLOYEES\" FROM pg_temp.\"SALARY_COUNT\"")).toLongLong(),
             qint64{1});
    QCOMPARE(valueOf(*holder, QStringLiteral("SELECT \"ROW_VERSION\" FROM pg_temp.\"SALARY\"")).toLongLong(),
             versionBefore);
}

// PostgreSQL: granting, revoking and logging the right are for its holders; the
// functions of the owner's triggers for no caller. The program's own grant still goes.
void LogTriggersTest::onlyHoldersRunTheFunctionsOfTheRight() {
    if (!postgres())
        QSKIP("the right is the file's permissions on SQLite");
    const QString location = newLocation();
    auto owner = openStore(location);
    QVERIFY(owner);
    ensureDatabaseUser(QStringLiteral("holder"));
    ensureDatabaseUser(QStringLiteral("clerk"));
    QString error;
    QVERIFY2(owner->grant(QStringLiteral("holder"), &error), qPrintable(error));
    auto holder = openStore(locationAs(location, QStringLiteral("holder")));
    // The clerk opens the store without any grant, so the refusals below come from the calls and
    // not from the connection.
    auto clerk = openStore(locationAs(location, QStringLiteral("clerk")));
    QVERIFY(holder && clerk);
    // The clerk tries to take the right, to take it from its holder, and to write a log entry
    // about it. This has to come before the holder's grant below, while the clerk still holds
    // nothing.
    for (const char* call : {"salary_grant_update('clerk')", "salary_revoke_update('holder')",
                             "salary_log_right('grant', 'clerk')"}) {
        QVERIFY2(!shell(*clerk, QStringLiteral("SELECT %1").arg(QLatin1String(call)), &error), call);
        // The text is checked because a call can fail for other reasons, such as an unknown
        // function or wrong arguments.
        QVERIFY2(error.contains(QLatin1String("permission denied for function")), qPrintable(error));
    }
    // The privilege is looked up and not tried out: PostgreSQL refuses a direct call of a trigger
    // function whatever the caller's rights, so a failed call would prove nothing. The holder is
    // checked too, since the update right must not bring these functions with it.
    for (const char* function : {"salary_log_row_change()", "salary_log_rows_change()", "salary_log_access_change()",
                                 "salary_bulk_needs_summary()", "salary_lock_change_log()",
                                 "salary_results_written()", "salary_history_results_written()"})
        for (const char* user : {"holder", "clerk"})
            QVERIFY2(!valueOf(*owner, QStringLiteral("SELECT has_function_privilege('%1', '%2', 'EXECUTE')")
                                          .arg(QLatin1String(user), QLatin1String(function)))
                          .toBool(),
                     function);
    // The holder is not the owner, yet passes the right on and takes it back through the program's
    // own calls.
    QVERIFY2(holder->grant(QStringLiteral("clerk"), &error), qPrintable(error));
    QVERIFY2(holder->revoke(QStringLiteral("clerk"), &error), qPrintable(error));
    // Asked on the clerk's own connection, open since before the grant, to see that the revoke
    // reaches it.
    QVERIFY(!clerk->hasUpdateRight(QStringLiteral("clerk")));
}

// Each string is both the row's name and the text put after TRUNCATE. SALARY has CASCADE because
// PostgreSQL itself refuses to truncate a table that foreign keys refer to, and that refusal would
// come in place of the store's. The last row names two tables in one statement.
void LogTriggersTest::truncateOfAnEmployeesTableIsRefused_data() {
    QTest::addColumn<QString>("table");
    for (const char* statement : {"\"SALARY\" CASCADE", "\"SALPERS\"", "\"SALHIST\"", "\"SALPERS\", \"SALHIST\""})
        QTest::newRow(statement) << QString::fromLatin1(statement);
}

// PostgreSQL: TRUNCATE fires no row trigger; even the owner is refused it.
void LogTriggersTest::truncateOfAnEmployeesTableIsRefused() {
    if (!postgres())
        QSKIP("SQLite has no TRUNCATE");
    QFETCH(QString, table);
    auto store = storeWithEmployee(newLocation());
    QVERIFY(store);
    // Adds the personal row the setup leaves out, so that all three tables hold exactly one row.
    QVERIFY(store->apply({inserted(row(TableId::Salpers, kName, {{"SSN", QStringLiteral("000-00-0001")}}))}).ok());
    QString error;
    QVERIFY(!shell(*store, QStringLiteral("TRUNCATE ") + table, &error));
    // Tells the store's own refusal from other errors, such as a syntax error or a foreign key's.
    QVERIFY2(error.contains(QLatin1String("is refused")), qPrintable(error));
    // With CASCADE or a list of tables, one statement could have emptied several, so each is
    // counted.
    for (const TableId t : {TableId::Salary, TableId::Salpers, TableId::Salhist})
        QCOMPARE(rowCount(*store, t), qint64{1});
}

// The column "change" holds the statements to run, in order; "found" is a piece of the text the
// store has to report for them. The PostgreSQL rows end with a return, so the name "dropped" can
// be used again for SQLite.
void LogTriggersTest::aTriggerChangedOutsideTheProgramStopsChanges_data() {
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("found");
    if (postgres()) {
        QTest::newRow("a statement's disabled")
            << QStringList{QStringLiteral("ALTER TABLE \"SALHIST\" DISABLE TRIGGER \"SALHIST_LOG_INSERT\"")}
            << QStringLiteral("the trigger SALHIST_LOG_INSERT of SALHIST is disabled");
        QTest::newRow("a row's disabled")
            << QStringList{QStringLiteral("ALTER TABLE \"SALHIST\" DISABLE TRIGGER \"SALHIST_LOG_UPDATE\"")}
            << QStringLiteral("the trigger SALHIST_LOG_UPDATE of SALHIST is disabled");
        // USER means every trigger on the table but the internal ones, such as those of foreign
        // keys. Several are then disabled, and the row names just one of them.
        QTest::newRow("all of a table's disabled")
            << QStringList{QStringLiteral("ALTER TABLE \"SALPERS\" DISABLE TRIGGER USER")}
            << QStringLiteral("the trigger SALPERS_LOG_DELETE of SALPERS is disabled");
        QTest::newRow("dropped") << QStringList{QStringLiteral("DROP TRIGGER \"SALPERS_LOG_DELETE\" ON \"SALPERS\"")}
                                 << QStringLiteral("the trigger SALPERS_LOG_DELETE of SALPERS is missing");
        // The name, table and event stay the same and the trigger is enabled; only the level, row
        // for statement, and the function differ. Looking for the name alone would miss it.
        QTest::newRow("made again otherwise")
            << QStringList{QStringLiteral("DROP TRIGGER \"SALARY_LOG_INSERT\" ON \"SALARY\""),
                           QStringLiteral("CREATE TRIGGER \"SALARY_LOG_INSERT\" AFTER INSERT ON \"SALARY\" "
                                          "FOR EACH ROW EXECUTE FUNCTION salary_log_row_change()")}
            << QStringLiteral("the trigger SALARY_LOG_INSERT of SALARY, or its function, is not as");
        // No trigger is touched here, only the body of a function behind one, so the definition of
        // the function has to be compared as well.
        QTest::newRow("function replaced")
            << QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION salary_raise_version() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$")}
            << QStringLiteral("the trigger SALHIST_VERSION_UPDATE of SALHIST, or its function, is not as");
        QTest::newRow("a statement's version disabled")
            << QStringList{QStringLiteral("ALTER TABLE \"SALPERS\" DISABLE TRIGGER \"SALPERS_VERSION_INSERT\"")}
            << QStringLiteral("the trigger SALPERS_VERSION_INSERT of SALPERS is disabled");
        QTest::newRow("a statement's version function replaced")
            << QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION salary_raise_versions() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$")}
            << QStringLiteral("the trigger SALHIST_VERSION_DELETE of SALHIST, or its function, is not as");
        QTest::newRow("a statement's function replaced")
            << QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION salary_log_rows_change() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$")}
            << QStringLiteral("the trigger SALHIST_LOG_DELETE of SALHIST, or its function, is not as");
        QTest::newRow("truncate let through")
            << QStringList{QStringLiteral("ALTER TABLE \"SALHIST\" DISABLE TRIGGER \"SALHIST_NO_TRUNCATE\"")}
            << QStringLiteral("the trigger SALHIST_NO_TRUNCATE of SALHIST is disabled");
        // A BEFORE row trigger that returns NULL makes PostgreSQL skip the row without an error,
        // so entries would vanish from the log unnoticed. The store's own triggers are all intact,
        // which is why one that does not belong has to be reported too.
        QTest::newRow("one added that drops the log's entries")
            << QStringList{QStringLiteral("CREATE FUNCTION quiet_log() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$ BEGIN RETURN NULL; END $$"),
                           QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_QUIET\" BEFORE INSERT ON "
                                          "\"SALARY_CHANGE_LOG\" FOR EACH ROW EXECUTE FUNCTION quiet_log()")}
            << QStringLiteral("the trigger SALARY_CHANGE_LOG_QUIET of SALARY_CHANGE_LOG is not one the store's "
                              "layout made");
        return;
    }
    // SQLite cannot disable a trigger, so its rows only drop, remake or add them. Its DROP TRIGGER
    // takes no table name.
    QTest::newRow("dropped") << QStringList{QStringLiteral("DROP TRIGGER \"SALHIST_LOG_UPDATE\"")}
                             << QStringLiteral("the trigger SALHIST_LOG_UPDATE of SALHIST is missing");
    // The same name, table and event, but a body that writes nothing.
    QTest::newRow("made again otherwise")
        << QStringList{QStringLiteral("DROP TRIGGER \"SALARY_COUNT_INSERT\""),
                       QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON \"SALARY\" BEGIN "
                                      "SELECT 1; END")}
        << QStringLiteral("the trigger SALARY_COUNT_INSERT of SALARY is not as the store's layout made it");
    QTest::newRow("the log's guard dropped") << QStringList{QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_NO_DELETE\"")}
                                              << QStringLiteral("the trigger SALARY_CHANGE_LOG_NO_DELETE of "
                                                                "SALARY_CHANGE_LOG is missing");
    // RAISE(IGNORE) gives up the insert without an error, as returning NULL does on PostgreSQL.
    QTest::newRow("one added that drops the log's entries")
        << QStringList{QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_QUIET\" BEFORE INSERT ON "
                                      "\"SALARY_CHANGE_LOG\" BEGIN SELECT RAISE(IGNORE); END")}
        << QStringLiteral("the trigger SALARY_CHANGE_LOG_QUIET of SALARY_CHANGE_LOG is not one the store's layout made");
}

// Found at the next open, by the owner and by a clerk alike: the store takes no
// change, naming the trigger, and reads go on.
void LogTriggersTest::aTriggerChangedOutsideTheProgramStopsChanges() {
    QFETCH(QStringList, change);
    QFETCH(QString, found);
    const QString location = newLocation();
    {
        // The block closes this store, so that the openStore below is a fresh open, which is when
        // the triggers are compared.
        auto store = storeWithEmployee(location);
        QVERIFY(store);
        QString error;
        for (const QString& sql : change)
            QVERIFY2(shell(*store, sql, &error), qPrintable(error));
    }
    ensureDatabaseUser(QStringLiteral("clerk"));
    // An empty name stands for the owner. SQLite has no database users, so the loop ends there
    // after the first pass.
    for (const QString& user : {QString(), QStringLiteral("clerk")}) {
        if (!user.isEmpty() && !postgres())
            break;
        auto store = openStore(user.isEmpty() ? location : locationAs(location, user));
        QVERIFY(store);
        // The list is joined and searched because one change can put several triggers on it, as
        // disabling all of a table's does.
        QVERIFY2(store->changedTriggers().join(u'\n').contains(found), qPrintable(store->changedTriggers().join(u'\n')));
        QVERIFY(store->employeeNamed(kName));
        // The clerk was given no right and could be refused for that alone; the check of the
        // message shows that the trigger is the reason given.
        const WriteResult w = store->apply({inserted(row(TableId::Salary, QStringLiteral("ROE, RAY")))});
        QCOMPARE(w.outcome, WriteOutcome::Refused);
        QVERIFY2(w.message.contains(found), qPrintable(w.message));
        // Results are written by another call than apply, so it is tried separately. The callback
        // returns one value for the one column named, TotalPay.
        const WriteResult batch = store->applyResults({{}, {}, {}, {QStringLiteral("TotalPay")}, {}},
                                                      [](const EmployeeRows&) { return EmployeeResults{{1.0}, {}}; });
        QCOMPARE(batch.outcome, WriteOutcome::Refused);
        // Still the one employee of the setup: the refused insert left nothing behind, for the
        // owner or the clerk.
        QCOMPARE(rowCount(*store, TableId::Salary), qint64{1});
    }
}

// A log with a column gone is refused at open, naming it, before a trigger fails on it.
void LogTriggersTest::aLogWithAColumnDroppedIsNotOpened() {
    const QString location = newLocation();
    {
        auto store = storeWithEmployee(location);
        QVERIFY(store);
        // On PostgreSQL, CASCADE takes along whatever depends on the column. SQLite refuses to
        // drop a column that a view or trigger still uses, so those two have to go first.
        const QStringList drop =
            postgres() ? QStringList{QStringLiteral("ALTER TABLE \"SALARY_CHANGE_LOG\" DROP COLUMN \"DB_USER\" CASCADE")}
                       : QStringList{QStringLiteral("DROP VIEW \"SALARY_CHANGE_LOG_MASKED\""),
                                     QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_SEAL_ONLY\""),
                                     QStringLiteral("ALTER TABLE \"SALARY_CHANGE_LOG\" DROP COLUMN \"DB_USER\"")};
        QString error;
        for (const QString& sql : drop)
            QVERIFY2(shell(*store, sql, &error), qPrintable(error));
    }
    QString error;
    // Store::open is called directly because the test needs its error text.
    QVERIFY(!Store::open(location, &error));
    // On SQLite a view and a trigger are missing as well; the message still has to name the
    // column.
    QVERIFY2(error.contains(QLatin1String("the table SALARY_CHANGE_LOG has no column DB_USER")), qPrintable(error));
}

}  // namespace
}  // namespace salary::model::testing

// Written out because the stock QTEST macros run a test object once, while this class has to run
// for each backend.
int main(int argc, char** argv) {
    using namespace salary::model::testing;
    return runOnEachBackend<LogTriggersTest>(argc, argv);
}

#include "test_log_triggers.moc"
