// The digest of the entered values on both backends: the program's writes keep it
// where the log leads, and a change made with the log's triggers out of the way is
// found, with its table and, where the log knows the row, its employee.
#include "test_stores.h"

#include "model/change_entries.h"
#include "model/engine.h"
#include "model/digest_check.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace salary::model::testing {
namespace {

// The three names differ in how office() writes them: kImported goes in by load(), kJane and kRay
// by apply(). The rows the data table expects to be named rest on this, since a change to the
// imported employee is found without a name.
const QString kJane = QStringLiteral("DOE, JANE"), kRay = QStringLiteral("ROE, RAY"),
              kImported = QStringLiteral("IMP, ORTED");

// Returns false after logging both the statement and the driver's error, so callers can chain
// statements with && and the test output still shows which one failed.
bool exec(const Store& store, const QString& sql) {
    QSqlQuery q(store.database());
    if (q.exec(sql))
        return true;
    qWarning().noquote() << sql << q.lastError().text();
    return false;
}

class ValueDigestTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void theProgramsWritesKeepTheValuesAgreeing();
    void aChangeBehindTheLogsBackIsFound_data();
    void aChangeBehindTheLogsBackIsFound();
    void aChangeBeforeABulkWriteIsFoundAfterIt();
    void anUpgradedStoreStartsItsAccountAtTheUpgrade();
    void onlyAHoldersBulkWriteLogsADigest();

private:
    // Null when the store cannot be made or either write fails, so a test must check the pointer
    // before it uses it.
    std::unique_ptr<Store> office();
    std::vector<DigestMismatch> mismatches(const Store& store);
    // The statement run with the table's triggers dropped (SQLite) or disabled
    // (PostgreSQL) and then made again, as its owner could.
    bool behindTheLogsBack(const Store& store, const QString& table, const QString& sql);
    bool sqlite() const { return backend() == Backend::Sqlite; }
};

// One employee imported, then two entered by saves.
std::unique_ptr<Store> ValueDigestTest::office() {
    auto store = freshStore();
    if (!store)
        return store;
    // Loaded before the saves, so the log has entries for Jane and Ray after the import, while the
    // imported rows come from the load alone. The result is looked at below, together with that of
    // the saves.
    const WriteResult loaded = store->load({row(TableId::Salary, kImported, {{"PAY_GRADE", QStringLiteral("07")}}),
                                            row(TableId::Salhist, kImported, {{"PerDay", 10.5}})},
                                           false, QStringLiteral("SALARY.csv"));
    // Several data rows depend on what is entered here: Jane has the only SALPERS row, Ray has no
    // POSITION, and the two grades differ. Changing these values means changing the statements and
    // expected names in the data table as well.
    const WriteResult saved = store->apply({
        inserted(row(TableId::Salary, kJane, {{"PAY_GRADE", QStringLiteral("12")}, {"Net_Pay1", 0.1}})),
        inserted(row(TableId::Salpers, kJane, {{"SSN", QStringLiteral("123-45-6789")}, {"DOB", QDate(1980, 2, 29)}})),
        inserted(row(TableId::Salhist, kJane, {{"Date_History", QDate(2024, 10, 1)}, {"PerDay", 200.25}})),
        inserted(row(TableId::Salary, kRay, {{"PAY_GRADE", QStringLiteral("09")}, {"CAREER_LADDER", true}})),
    });
    if (!saved.ok() || !loaded.ok()) {
        qWarning().noquote() << saved.message << loaded.message;
        return nullptr;
    }
    return store;
}

// A failed check comes back as one made-up mismatch rather than an empty list. Otherwise a digest
// that could not be read would pass each test that expects no mismatch; its table name also fails
// a comparison with a real table.
std::vector<DigestMismatch> ValueDigestTest::mismatches(const Store& store) {
    QString error;
    const auto found = checkValueDigests(store.database(), store.engine(), &error);
    if (!found) {
        qWarning().noquote() << error;
        return {{QStringLiteral("(unreadable)"), {}, 0, {}}};
    }
    return *found;
}

// A false return may leave the triggers off or dropped, so a caller has to end the test there, as
// the QVERIFY around each call does.
bool ValueDigestTest::behindTheLogsBack(const Store& store, const QString& table, const QString& sql) {
    if (!sqlite())
        return exec(store, QStringLiteral("ALTER TABLE \"%1\" DISABLE TRIGGER ALL").arg(table)) && exec(store, sql) &&
               exec(store, QStringLiteral("ALTER TABLE \"%1\" ENABLE TRIGGER ALL").arg(table));
    QSqlQuery q(store.database());
    // SQLite has no way to disable a trigger, but sqlite_master keeps the CREATE TRIGGER text of
    // each one. The name serves to drop it and the text to make it again just as it was.
    if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1'").arg(table)))
        return false;
    QStringList names, made;
    while (q.next()) {
        names << q.value(0).toString();
        made << q.value(1).toString();
    }
    // Ends the read of sqlite_master before the loops below change that same table.
    q.finish();
    for (const QString& name : names)
        if (!exec(store, QStringLiteral("DROP TRIGGER \"%1\"").arg(name)))
            return false;
    // Runs between the drops and the remaking: with a trigger still in place the change would be
    // logged, and there would be nothing to find.
    if (!exec(store, sql))
        return false;
    for (const QString& trigger : made)
        if (!exec(store, trigger))
            return false;
    return true;
}

// Takes one store through each kind of write in turn and checks the digests at three points: after
// office(), after the renames, and after the bulk writes. A failure at the second or third point
// therefore narrows down which writes broke the agreement.
void ValueDigestTest::theProgramsWritesKeepTheValuesAgreeing() {
    auto store = office();
    QVERIFY(store);
    QVERIFY(mismatches(*store).empty());

    // Renamed, then changed under the new name; renamed twice; a newcomer takes a
    // name given up; a renamed employee deleted.
    Record jane = *store->employeeNamed(kJane);
    Record renamed = jane;
    renamed.setValue(QStringLiteral("NAME"), QStringLiteral("DOE-SMITH, JANE"));
    QVERIFY(store->apply({updated(jane, renamed)}).ok());
    // Read again under the new name, because updated() pairs a row's state before with its state
    // after, and the copy from the first rename is out of date by now.
    Record raised = *store->employeeNamed(QStringLiteral("DOE-SMITH, JANE"));
    Record after = raised;
    // Grade and name change in the same save, so the new grade has to be followed to a row whose
    // name moves at the same moment.
    after.setValue(QStringLiteral("PAY_GRADE"), QStringLiteral("13"));
    after.setValue(QStringLiteral("NAME"), QStringLiteral("SMITH, JANE"));
    QVERIFY(store->apply({updated(raised, after)}).ok());
    // Jane's first name is free after the two renames. The log now holds entries of two different
    // employees under it, and the newcomer must not be given the values of the first.
    QVERIFY(store->apply({inserted(row(TableId::Salary, kJane, {{"POSITION", QStringLiteral("Newcomer")}}))}).ok());
    Record ray = *store->employeeNamed(kRay);
    Record rayRenamed = ray;
    rayRenamed.setValue(QStringLiteral("NAME"), QStringLiteral("ROE, RAYMOND"));
    QVERIFY(store->apply({updated(ray, rayRenamed)}).ok());
    QVERIFY(store->apply({deleted(*store->employeeNamed(QStringLiteral("ROE, RAYMOND")))}).ok());
    // This row came from the import and has not been saved since, so the rename is the first save
    // to touch it.
    Record imported = *store->employeeNamed(kImported);
    Record importedRenamed = imported;
    importedRenamed.setValue(QStringLiteral("NAME"), QStringLiteral("ORTED, IMP"));
    QVERIFY(store->apply({updated(imported, importedRenamed)}).ok());
    QVERIFY(mismatches(*store).empty());

    // A recompute writes computed results only; grants change no entered value.
    const BatchFields fields{{}, {}, {}, {QStringLiteral("TotalPay")}, {}};
    // The single value 1234.5 answers the single field named, TotalPay, whichever employee's rows
    // are passed in.
    QVERIFY(store->applyResults(fields, [](const EmployeeRows&) { return EmployeeResults{{1234.5}, {}}; },
                                QStringLiteral("as of 2025-01-31"))
                .ok());
    QString error;
    // The role has to exist in the database before a right can be granted to it.
    ensureDatabaseUser(QStringLiteral("zoe"));
    QVERIFY2(store->grant(QStringLiteral("zoe"), &error), qPrintable(error));
    QVERIFY2(store->revoke(QStringLiteral("zoe"), &error), qPrintable(error));
    // An import after the renames, replacing every row.
    QVERIFY(store->load({row(TableId::Salary, kRay), row(TableId::Salpers, kRay, {{"ZIP", QStringLiteral("01234")}})},
                        true, QStringLiteral("SALARY.csv"))
                .ok());
    // The load left Ray as the only employee. A save after it shows that the account goes on from
    // a bulk write that replaced everything.
    const Record again = *store->employeeNamed(kRay);
    Record chief = again;
    chief.setValue(QStringLiteral("POSITION"), QStringLiteral("Chief"));
    QVERIFY(store->apply({updated(again, chief)}).ok());
    QVERIFY(mismatches(*store).empty());
}

// Each row makes one kind of change in one table. The statements are plain SQL that both backends
// accept, with names and values matching what office() entered.
void ValueDigestTest::aChangeBehindTheLogsBackIsFound_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fields");  // whose digests no longer match
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("named");  // empty: the log cannot tell the row
    QTest::newRow("a grade") << "SALARY" << "PAY_GRADE" << "UPDATE \"SALARY\" SET \"PAY_GRADE\" = '15' WHERE \"NAME\" = 'DOE, JANE'"
                             << "DOE, JANE (PAY_GRADE)";
    // No WHERE is needed: Jane's is the only SALPERS row that office() enters.
    QTest::newRow("an SSN") << "SALPERS" << "SSN" << "UPDATE \"SALPERS\" SET \"SSN\" = '999-99-9999'" << "DOE, JANE (SSN)";
    QTest::newRow("a date") << "SALPERS" << "DOB" << "UPDATE \"SALPERS\" SET \"DOB\" = '1980-03-01'" << "DOE, JANE (DOB)";
    // Here the WHERE matters, since SALHIST also holds the imported row with 10.5, and a change to
    // it would add a row to the mismatch.
    QTest::newRow("an amount") << "SALHIST" << "PerDay" << "UPDATE \"SALHIST\" SET \"PerDay\" = 9999 WHERE \"NAME\" = 'DOE, JANE'"
                               << "DOE, JANE (PerDay)";
    QTest::newRow("a blank filled") << "SALARY" << "POSITION" << "UPDATE \"SALARY\" SET \"POSITION\" = 'Chief' WHERE \"NAME\" = 'ROE, RAY'"
                                    << "ROE, RAY (POSITION)";
    // Jane's 12 becomes 09 and Ray's 09 becomes 12, so the column holds the same set of grades as
    // before. The change shows only if the digest ties each value to its row.
    QTest::newRow("grades swapped") << "SALARY" << "PAY_GRADE"
                                    << "UPDATE \"SALARY\" SET \"PAY_GRADE\" = CASE \"NAME\" WHEN 'DOE, JANE' THEN '09' "
                                       "ELSE '12' END WHERE \"NAME\" IN ('DOE, JANE', 'ROE, RAY')"
                                    << "DOE, JANE (PAY_GRADE); ROE, RAY (PAY_GRADE)";
    QTest::newRow("an imported employee's grade")
        << "SALARY" << "PAY_GRADE" << "UPDATE \"SALARY\" SET \"PAY_GRADE\" = '01' WHERE \"NAME\" = 'IMP, ORTED'" << "";
    // The row had only a name and a PerDay, so these are the two fields whose digests change; the
    // columns it left blank still agree.
    QTest::newRow("a history row removed") << "SALHIST" << "NAME, PerDay" << "DELETE FROM \"SALHIST\" WHERE \"NAME\" = 'IMP, ORTED'" << "";
}

void ValueDigestTest::aChangeBehindTheLogsBackIsFound() {
    QFETCH(QString, table);
    QFETCH(QString, sql);
    // QFETCH finds a column by its name, so the order here need not follow the order of the
    // addColumn calls.
    QFETCH(QString, fields);
    QFETCH(QString, named);
    auto store = office();
    QVERIFY(store);
    QVERIFY(behindTheLogsBack(*store, table, sql));
    const auto found = mismatches(*store);
    // Exactly one, so the tables the statement did not touch must still agree.
    QCOMPARE(found.size(), std::size_t{1});
    QCOMPARE(found.front().table, table);
    QCOMPARE(found.front().fields.join(QStringLiteral(", ")), fields);
    // Zero here, where no bulk write follows the change; the next test makes one follow and
    // expects a positive number.
    QCOMPARE(found.front().beforeEntry, 0);
    QCOMPARE(found.front().rows.join(QStringLiteral("; ")), named);
}

// A bulk write logs a new digest from which the account starts again. A change made just before it
// would be taken in as the new starting point unless the check also compares the digest at that
// entry with what the log led to.
void ValueDigestTest::aChangeBeforeABulkWriteIsFoundAfterIt() {
    auto store = office();
    QVERIFY(store);
    QVERIFY(behindTheLogsBack(*store, QStringLiteral("SALARY"),
                              QStringLiteral("UPDATE \"SALARY\" SET \"PAY_GRADE\" = '15' WHERE \"NAME\" = 'IMP, ORTED'")));
    // Adds a row without replacing the others, so the changed grade is still in the table when the
    // new digest is taken.
    QVERIFY(store->load({row(TableId::Salary, QStringLiteral("NEW, COMER"))}, false, QStringLiteral("SALARY.csv")).ok());
    const auto found = mismatches(*store);
    QCOMPARE(found.size(), std::size_t{1});
    QCOMPARE(found.front().table, QStringLiteral("SALARY"));
    QVERIFY(found.front().beforeEntry > 0);
}

void ValueDigestTest::anUpgradedStoreStartsItsAccountAtTheUpgrade() {
    const QString location = firstReleaseLocation();
    if (location.isEmpty())
        QSKIP("the first release's store cannot be made here");
    auto store = openStore(location);
    QVERIFY(store);
    // An empty store would agree trivially and would leave firstEmployee() below with nothing to
    // return.
    QVERIFY(store->employeeCount() > 0);
    QVERIFY(mismatches(*store).empty());
    const Record first = *store->firstEmployee();
    Record after = first;
    after.setValue(QStringLiteral("POSITION"), QStringLiteral("Analyst"));
    // This save gives the log an entry for the first employee's POSITION, which lets the check
    // name that row later.
    QVERIFY(store->apply({updated(first, after)}).ok());
    QVERIFY(mismatches(*store).empty());
    // Changes every SALARY row, the one just saved among them.
    QVERIFY(behindTheLogsBack(*store, QStringLiteral("SALARY"),
                              QStringLiteral("UPDATE \"SALARY\" SET \"POSITION\" = 'Chief'")));
    const auto found = mismatches(*store);
    QCOMPARE(found.size(), std::size_t{1});
    // Only the start of the list is compared, because the statement changed the other rows too and
    // this test does not settle whether they are named.
    QVERIFY2(found.front().rows.join(QLatin1Char(' ')).startsWith(first.name() + QStringLiteral(" (POSITION)")),
             qPrintable(found.front().rows.join(QLatin1Char(' '))));
}

// A digest entry is what the log's account starts again from: no other role or
// transaction may write one.
void ValueDigestTest::onlyAHoldersBulkWriteLogsADigest() {
    if (sqlite())
        QSKIP("on SQLite the file's permissions are the boundary");
    // The location is kept because the clerk must open the same store under another role.
    const QString location = newLocation();
    auto owner = openStore(location);
    QVERIFY(owner);
    ensureDatabaseUser(QStringLiteral("clerk"));
    auto clerk = openStore(locationAs(location, QStringLiteral("clerk")));
    QVERIFY(clerk);
    const QString forged = QStringLiteral("SELECT salary_log_digest('SALARY', '{}')");
    QSqlQuery q(owner->database());
    QVERIFY(!q.exec(forged));  // a holder, outside a bulk write
    // The reason is checked as well as the refusal, so that a misspelled function or a lost
    // connection does not pass for one.
    QVERIFY2(q.lastError().text().contains(QLatin1String("bulk write")), qPrintable(q.lastError().text()));
    QSqlDatabase db = clerk->database();
    // The bulk mark and the digest call must share a transaction; run separately, the mark could
    // not bear on the call.
    QVERIFY(db.transaction());
    QSqlQuery c(db);
    // Whether or not the clerk may mark the transaction as a bulk write, the digest
    // stays refused: the clerk holds no right.
    c.exec(QStringLiteral("SELECT salary_begin_bulk()"));
    QVERIFY(!c.exec(forged));
    // PostgreSQL refuses further statements in a transaction after an error, so the clerk's
    // connection must be rolled back before it reads the entries below.
    db.rollback();

    // A reader without the right reads the digest entries through the masked view,
    // without the digests of personal fields once they are restricted.
    QString error;
    bool restricted = false;
    QVERIFY2(owner->changePersonalReaders(PersonalChange::Restrict, {}, &restricted, &error), qPrintable(error));
    // Loaded after the restriction, so the digest entry read below was written with it in force.
    // SSN stands for the personal fields and REASON for the others, both in SALPERS.
    QVERIFY(owner->load({row(TableId::Salary, kJane), row(TableId::Salpers, kJane, {{"SSN", QStringLiteral("1")},
                                                                                    {"REASON", QStringLiteral("hired")}})},
                        false, QStringLiteral("SALARY.csv"))
                .ok());
    const auto entries = readChanges(*clerk, {}, &error);
    QVERIFY2(entries, qPrintable(error));
    // Without this flag the loop would pass when the clerk sees no SALPERS digest entry at all.
    bool seen = false;
    for (const ChangeEntry& e : *entries)
        if (e.text(ChangeEntry::Action) == QLatin1String("digest") && e.text(ChangeEntry::Table) == QLatin1String("SALPERS")) {
            QVERIFY2(e.text(ChangeEntry::NewValue).contains(QLatin1String("REASON")) &&
                         !e.text(ChangeEntry::NewValue).contains(QLatin1String("SSN")),
                     qPrintable(e.text(ChangeEntry::NewValue)));
            seen = true;
        }
    QVERIFY(seen);
    // The owner still finds agreement: neither the refused calls nor the restriction disturbed the
    // account.
    QVERIFY(mismatches(*owner).empty());
}

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    // Runs the whole class once for each backend, which is why the class takes over the
    // constructors of StoreTestCase.
    return runOnEachBackend<ValueDigestTest>(argc, argv);
}

#include "test_value_digest.moc"
