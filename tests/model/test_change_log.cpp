// The change log on both backends: what the triggers record for the program's writes
// and for a writer that says nothing, what they refuse, and the seals.
#include "test_stores.h"

#include "support/shell_statement.h"

#include "model/audit_chain.h"
#include "model/change_entries.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <thread>

namespace salary::model::testing {
namespace {

using Entries = std::vector<ChangeEntry>;

const QString kName = QStringLiteral("DOE, JANE");

// Reads the entries whose id is greater than the one given: 0 gives the whole log, and lastEntry()
// - 1 just the newest entry. A failed read is warned about and returns an empty list.
Entries entriesAfter(const Store& store, qint64 id) {
    QString error;
    auto entries = readChangesAfter(store.database(), id, std::numeric_limits<qint64>::max(), &error);
    if (!entries)
        qWarning().noquote() << error;
    return entries.value_or(Entries{});
}

// Tests take this as a mark before a write and pass it to entriesAfter() to get that write's
// entries alone. An empty log gives 0, which there means from the start.
qint64 lastEntry(const Store& store) {
    const Entries all = entriesAfter(store, 0);
    return all.empty() ? 0 : all.back().id();
}

// Without a head the check covers what is in the log. With a head noted earlier it also looks for
// that seal, which is how entries missing from the end are noticed.
ChainCheck chainOf(const Store& store, const QString& head = {}) {
    QString error;
    const auto check = checkChain(store.database(), head, &error);
    if (!check)
        qWarning().noquote() << error;
    return check.value_or(ChainCheck{});
}

using salary::testing::shell;

// "TABLE.FIELD action old -> new", one line per entry, for comparing a save's entries.
QStringList described(const Entries& entries) {
    QStringList lines;
    // A null value is printed as the word null in angle brackets, so it differs from an empty
    // text. Entries without a table or field leave their place empty: a grant has nothing after
    // the dot, and a summary starts with the dot.
    for (const ChangeEntry& e : entries)
        lines << QStringLiteral("%1.%2 %3 %4 -> %5")
                     .arg(e.text(ChangeEntry::Table), e.text(ChangeEntry::Field), e.text(ChangeEntry::Action),
                          e.columns[ChangeEntry::OldValue].value_or(QStringLiteral("<null>")),
                          e.columns[ChangeEntry::NewValue].value_or(QStringLiteral("<null>")));
    return lines;
}

class ChangeLogTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void saveLogsEachChangedEnteredField();
    void insertedAndDeletedRowsAreOneEntryEach();
    void renameLogsTheNameOfEveryRow();
    void refusedOrRolledBackSaveLeavesNoEntry();
    void grantAndRevokeAreLogged();
    void shellChangeIsLoggedAndSealedByTheNextWrite();
    void aBacklogOfSeveralBatchesIsSealedInOrder();
    void aWriteOfComputedResultsOnlyLeavesTheBacklog();
    void anEntrySealedByHandStopsNoWrite();
    void logRefusesUpdateAndDelete();
    void bulkWritesLogOneSummaryEach();
    void verifyFindsAnEntryChangedBehindTheTriggers();
    void verifyWithHeadFindsATruncatedLog();
    void readersNotAllowedSeePersonalValuesHidden();
    void anotherRoleWritesTheLogOnlyThroughTheTriggers();
    void aBatchWaitingForAnotherWriterSealsAfterIt();

private:
    std::unique_ptr<Store> storeWithEmployee();
    bool sqlite() const { return backend() == Backend::Sqlite; }
    // The history row as stored, with the row id the store gave it. Each call of
    // storeWithEmployee() replaces it, so in a test with two stores it describes the second.
    Record history_;
};

// Gives a store whose log ends with two inserts, one SALARY row and one SALHIST row, or null if
// the setup failed. The source is set before the write because the entries take it from the store
// at that moment. PerDay is 200.25, which a double holds exactly, so the log can be compared with
// that text; Total_Paid is there as a computed field that must stay out of the log.
std::unique_ptr<Store> ChangeLogTest::storeWithEmployee() {
    auto store = freshStore();
    if (!store)
        return store;
    store->setChangeSource(QStringLiteral("PAYDESK"));
    history_ = row(TableId::Salhist, kName,
                   {{"Date_History", QDate(2024, 10, 1)}, {"PerDay", 200.25}, {"Total_Paid", 1000.0}});
    const WriteResult w = store->apply({inserted(row(TableId::Salary, kName, {{"PAY_GRADE", QStringLiteral("12")}})),
                                        inserted(history_)});
    const auto stored = store->historyOf(kName);
    if (!w.ok() || stored.size() != 1)
        return nullptr;
    history_ = stored.front();  // as the store gives it back, for writes that match it
    return store;
}

void ChangeLogTest::saveLogsEachChangedEnteredField() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const qint64 before = lastEntry(*store);
    Record after = history_;
    after.setValue(QStringLiteral("PerDay"), 212.5);
    after.setValue(QStringLiteral("Remarks"), QStringLiteral("step raise"));
    after.setValue(QStringLiteral("Total_Paid"), 2000.0);  // computed: not logged
    QVERIFY(store->apply({updated(history_, after)}).ok());
    const Entries entries = entriesAfter(*store, before);
    QCOMPARE(described(entries), (QStringList{QStringLiteral("SALHIST.PerDay update 200.25 -> 212.5"),
                                              QStringLiteral("SALHIST.Remarks update <null> -> step raise")}));
    const ChangeEntry& e = entries.front();
    QCOMPARE(e.text(ChangeEntry::OsUser), Store::currentOsUser());
    QCOMPARE(e.text(ChangeEntry::Source), QStringLiteral("PAYDESK"));
    QCOMPARE(e.text(ChangeEntry::Employee), kName);
    QCOMPARE(e.text(ChangeEntry::RowKey), QString::number(history_.rowId));
    QVERIFY2(QDateTime::fromString(e.text(ChangeEntry::ChangedAt), Qt::ISODateWithMs).isValid(),
             qPrintable(e.text(ChangeEntry::ChangedAt)));
    QVERIFY(e.text(ChangeEntry::ChangedAt).endsWith(QLatin1Char('Z')));
    if (!sqlite())
        QVERIFY(!e.text(ChangeEntry::DbUser).isEmpty());
    for (const ChangeEntry& entry : entries)
        QVERIFY(entry.seal);  // sealed in the same transaction
}

void ChangeLogTest::insertedAndDeletedRowsAreOneEntryEach() {
    auto store = freshStore();
    QVERIFY(store);
    const Record employee = row(TableId::Salary, kName, {{"POSITION", QStringLiteral("Clerk")}, {"TotalPay", 5.0}});
    QVERIFY(store->apply({inserted(employee)}).ok());
    Entries entries = entriesAfter(*store, lastEntry(*store) - 1);
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].text(ChangeEntry::Action), QStringLiteral("insert"));
    // An insert is a single entry whose new value holds the row's entered fields by name; the
    // computed TotalPay is left out. The old value is null, and for the delete below it is the
    // other way round.
    const QString values = entries[0].text(ChangeEntry::NewValue);
    QVERIFY2(values.contains(QLatin1String("\"POSITION\"")) && values.contains(QLatin1String("Clerk")), qPrintable(values));
    QVERIFY2(!values.contains(QLatin1String("TotalPay")), qPrintable(values));
    QVERIFY(!entries[0].columns[ChangeEntry::OldValue]);

    const qint64 before = lastEntry(*store);
    QVERIFY(store->apply({deleted(employee)}).ok());
    entries = entriesAfter(*store, before);
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].text(ChangeEntry::Action), QStringLiteral("delete"));
    QVERIFY(entries[0].text(ChangeEntry::OldValue).contains(QLatin1String("Clerk")));
    QVERIFY(!entries[0].columns[ChangeEntry::NewValue]);

    // A history row is named by its own key.
    auto other = storeWithEmployee();
    QVERIFY(other);
    const Entries added = entriesAfter(*other, 0);
    QCOMPARE(added.back().text(ChangeEntry::Table), QStringLiteral("SALHIST"));
    QCOMPARE(added.back().text(ChangeEntry::Action), QStringLiteral("insert"));
    QCOMPARE(added.back().text(ChangeEntry::RowKey), QString::number(history_.rowId));
    QVERIFY(!added.back().text(ChangeEntry::NewValue).contains(QLatin1String("Total_Paid")));
    QVERIFY(other->apply({deleted(history_)}).ok());
    entries = entriesAfter(*other, added.back().id());
    QCOMPARE(described(entries).size(), 1);
    QCOMPARE(entries[0].text(ChangeEntry::Action), QStringLiteral("delete"));
    QCOMPARE(entries[0].text(ChangeEntry::RowKey), QString::number(history_.rowId));
    QVERIFY(entries[0].text(ChangeEntry::OldValue).contains(QLatin1String("200.25")));
}

void ChangeLogTest::renameLogsTheNameOfEveryRow() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const qint64 before = lastEntry(*store);
    const Record employee = *store->employeeNamed(kName);
    Record renamed = employee;
    renamed.setValue(QStringLiteral("NAME"), QStringLiteral("DOE-SMITH, JANE"));
    // The test sends just the SALARY row. Its history row takes the new name along in the store,
    // and that change gets an entry of its own.
    QVERIFY(store->apply({updated(employee, renamed)}).ok());
    QCOMPARE(described(entriesAfter(*store, before)),
             (QStringList{QStringLiteral("SALARY.NAME update DOE, JANE -> DOE-SMITH, JANE"),
                          QStringLiteral("SALHIST.NAME update DOE, JANE -> DOE-SMITH, JANE")}));

    // The employee's log goes on under the new name; a newcomer who takes the old
    // name does not inherit it.
    QVERIFY(store->apply({inserted(row(TableId::Salary, kName, {{"POSITION", QStringLiteral("Newcomer")}}))}).ok());
    QString error;
    // The filter takes the employee, the first and last day, the table and whether the newest come
    // first; empty ones do not narrow the result. The read follows the rename back, so it also
    // finds the two inserts logged under the old name, and those keep the name they were logged
    // with.
    const auto renamedLog = readChanges(*store, {QStringLiteral("DOE-SMITH, JANE"), {}, {}, {}, false}, &error);
    QVERIFY2(renamedLog, qPrintable(error));
    QCOMPARE(described(*renamedLog).size(), 4);  // two rows inserted, then the rename of both
    QCOMPARE(renamedLog->front().text(ChangeEntry::Employee), kName);
    // The first two inserts also carry this name but belong to the renamed employee, so the
    // newcomer's log is one entry.
    const auto newcomer = readChanges(*store, {kName, {}, {}, {}, false}, &error);
    QVERIFY2(newcomer, qPrintable(error));
    QCOMPARE(newcomer->size(), std::size_t{1});
    QVERIFY(newcomer->front().text(ChangeEntry::NewValue).contains(QLatin1String("Newcomer")));
}

void ChangeLogTest::refusedOrRolledBackSaveLeavesNoEntry() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const qint64 before = lastEntry(*store);
    Record stale = history_;
    stale.setValue(QStringLiteral("PerDay"), 1.0);  // not what is stored: a conflict
    Record after = history_;
    after.setValue(QStringLiteral("PerDay"), 300.0);
    // PerDay is 200.25 in the store and 1.0 in the record given as its old state, so the write
    // reports a conflict and changes nothing.
    QCOMPARE(store->apply({updated(stale, after)}).outcome, WriteOutcome::Conflict);
    // The first change is written, the second refused: the transaction rolls back both.
    const WriteResult w = store->apply({updated(history_, after), inserted(row(TableId::Salary, kName))});
    // The second change inserts an employee who is there already. The update to 300 before it was
    // valid by itself, so finding 200.25 and no new entry shows that the row and its entry went
    // back together.
    QCOMPARE(w.outcome, WriteOutcome::Refused);
    QCOMPARE(entriesAfter(*store, before).size(), std::size_t{0});
    QCOMPARE(fieldOf(store->historyOf(kName).front(), "PerDay").toDouble(), 200.25);
}

void ChangeLogTest::grantAndRevokeAreLogged() {
    auto store = freshStore();
    QVERIFY(store);
    store->setChangeSource(QStringLiteral("grant"));
    const qint64 before = lastEntry(*store);
    QString error;
    ensureDatabaseUser(QStringLiteral("zoe"));
    QVERIFY(store->grant(QStringLiteral("zoe"), &error));
    store->setChangeSource(QStringLiteral("revoke"));
    QVERIFY(store->revoke(QStringLiteral("zoe"), &error));
    const Entries entries = entriesAfter(*store, before);
    // A right has no field, so the line has nothing after the dot. The user stands in the new
    // value for a grant and in the old value for a revoke.
    QCOMPARE(described(entries), (QStringList{QStringLiteral("SALARY_ACCESS. grant <null> -> zoe"),
                                              QStringLiteral("SALARY_ACCESS. revoke zoe -> <null>")}));
    QCOMPARE(entries[0].text(ChangeEntry::Source), QStringLiteral("grant"));
    QCOMPARE(entries[1].text(ChangeEntry::OsUser), Store::currentOsUser());
}

void ChangeLogTest::shellChangeIsLoggedAndSealedByTheNextWrite() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const qint64 before = lastEntry(*store);
    // The statement goes past apply(), so the source set on the store does not reach the entry and
    // no seal is written: the trigger logs the change, and the entry waits unsealed until the
    // program's next logged write.
    QVERIFY(shell(*store, QStringLiteral("UPDATE \"SALARY\" SET \"POSITION\" = 'Chief'")));
    Entries entries = entriesAfter(*store, before);
    QCOMPARE(described(entries), QStringList{QStringLiteral("SALARY.POSITION update <null> -> Chief")});
    QCOMPARE(entries[0].text(ChangeEntry::Source), QStringLiteral("unknown"));
    // What is known of the writer differs. SQLite has no login to record and puts unknown for the
    // user; PostgreSQL leaves the system user null and records the database login.
    if (sqlite())
        QCOMPARE(entries[0].text(ChangeEntry::OsUser), QStringLiteral("unknown"));
    else
        QVERIFY(!entries[0].columns[ChangeEntry::OsUser] && !entries[0].text(ChangeEntry::DbUser).isEmpty());
    QVERIFY(!entries[0].seal);
    QCOMPARE(chainOf(*store).unsealed, 1);

    QString error;
    ensureDatabaseUser(QStringLiteral("zoe"));
    // The grant is that next write. It seals the waiting entry before its own, so the head of the
    // chain is the seal of the grant.
    QVERIFY(store->grant(QStringLiteral("zoe"), &error));
    entries = entriesAfter(*store, before);
    QCOMPARE(entries.size(), std::size_t{2});
    QVERIFY(entries[0].seal && entries[1].seal);
    const ChainCheck check = chainOf(*store);
    QVERIFY(check.intact());
    QCOMPARE(check.unsealed, 0);
    QCOMPARE(check.head, *entries[1].seal);
}

// A bulk change made outside the program leaves more entries than one batch seals.
void ChangeLogTest::aBacklogOfSeveralBatchesIsSealedInOrder() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    QString error;
    // The recursive query counts from 1 to 25000 and inserts E1 to E25000, one entry for each row.
    // The count has to stay above what one batch seals, or the test no longer covers passing the
    // chain from one batch to the next.
    QVERIFY2(shell(*store,
                   QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                  "SELECT n + 1 FROM c WHERE n < 25000) SELECT 'E' || n FROM c"),
                   &error),
             qPrintable(error));
    QCOMPARE(chainOf(*store).unsealed, 25000);
    ensureDatabaseUser(QStringLiteral("zoe"));
    QVERIFY(store->grant(QStringLiteral("zoe"), &error));
    const ChainCheck check = chainOf(*store);
    QVERIFY(check.intact());
    QCOMPARE(check.unsealed, 0);
    QCOMPARE(check.head, *entriesAfter(*store, lastEntry(*store) - 1).front().seal);
}

// Computed results are not logged: their write neither waits for a backlog nor seals
// one, which the next logged write seals with its own entries.
void ChangeLogTest::aWriteOfComputedResultsOnlyLeavesTheBacklog() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    QVERIFY(shell(*store, QStringLiteral("UPDATE \"SALARY\" SET \"POSITION\" = 'Chief'")));
    // Read anew for each use: a write changes the stored row, and the old state given to updated()
    // has to match it, or apply() reports a conflict.
    const auto employee = [&] { return *store->employeeNamed(kName); };
    Record results = employee();
    results.setValue(QStringLiteral("WorkYearCalc"), 0.5);
    results.setValue(QStringLiteral("TotalPay"), 1200.0);
    QVERIFY(store->apply({updated(employee(), results)}).ok());
    QCOMPARE(store->employeeNamed(kName)->value(QStringLiteral("WorkYearCalc")), QVariant(0.5));
    QCOMPARE(chainOf(*store).unsealed, 1);

    // This save has an entered field beside a computed one. The entered field is enough to make it
    // a logged write, which seals the backlog too.
    Record entered = employee();
    entered.setValue(QStringLiteral("POSITION"), QStringLiteral("Clerk"));
    entered.setValue(QStringLiteral("TotalPay"), 1300.0);
    QVERIFY(store->apply({updated(employee(), entered)}).ok());
    const ChainCheck check = chainOf(*store);
    QVERIFY(check.intact());
    QCOMPARE(check.unsealed, 0);
}

// The store's owner may seal an entry by hand, ahead of the chain: the writes go on,
// and verify finds the entry broken.
void ChangeLogTest::anEntrySealedByHandStopsNoWrite() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const qint64 before = lastEntry(*store);
    // One entry for each inserted row, with ids before + 1 to before + 3. The seal set next goes
    // on the middle one while the entry ahead of it is still unsealed; the log's trigger lets it
    // through because the entry has no seal yet.
    QVERIFY(shell(*store, QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") VALUES ('E1'), ('E2'), ('E3')")));
    QVERIFY(shell(*store, QStringLiteral("UPDATE \"SALARY_CHANGE_LOG\" SET \"SEAL\" = 'by hand' WHERE \"ENTRY_ID\" = %1")
                              .arg(before + 2)));
    ensureDatabaseUser(QStringLiteral("zoe"));
    QString error;
    QVERIFY2(store->grant(QStringLiteral("zoe"), &error), qPrintable(error));
    const ChainCheck check = chainOf(*store);
    // The writer gets past the foreign seal, and the check names the entry that holds it, not the
    // one after.
    QCOMPARE(check.brokenEntry, std::optional<qint64>(before + 2));
    QVERIFY(entriesAfter(*store, lastEntry(*store) - 1).front().seal);  // the grant's own entry
}

void ChangeLogTest::logRefusesUpdateAndDelete() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    // This entry is sealed, so the three updates below cover changing a value, replacing a seal
    // and taking one away. Setting a seal where there is none is a different case, which the log
    // accepts.
    const qint64 first = entriesAfter(*store, 0).front().id();
    QString error;
    QVERIFY(!shell(*store, QStringLiteral("DELETE FROM \"SALARY_CHANGE_LOG\""), &error));
    QVERIFY2(error.contains(QLatin1String("append-only")), qPrintable(error));
    for (const QString& set : {QStringLiteral("\"NEW_VALUE\" = 'x'"), QStringLiteral("\"SEAL\" = 'x'"),
                               QStringLiteral("\"SEAL\" = NULL")}) {
        error.clear();
        QVERIFY2(!shell(*store, QStringLiteral("UPDATE \"SALARY_CHANGE_LOG\" SET %1 WHERE \"ENTRY_ID\" = %2").arg(set).arg(first),
                        &error),
                 qPrintable(set));
        QVERIFY2(error.contains(QLatin1String("append-only")), qPrintable(error));
    }
    // TRUNCATE does not fire row triggers on PostgreSQL, so it needs a refusal of its own; SQLite
    // has no such statement.
    if (!sqlite())
        QVERIFY(!shell(*store, QStringLiteral("TRUNCATE \"SALARY_CHANGE_LOG\"")));
    QVERIFY(chainOf(*store).intact());
}

void ChangeLogTest::bulkWritesLogOneSummaryEach() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    store->setChangeSource(QStringLiteral("import-csv"));
    qint64 before = lastEntry(*store);
    const std::vector<Record> rows{row(TableId::Salary, QStringLiteral("A")), row(TableId::Salary, QStringLiteral("B")),
                                   row(TableId::Salhist, QStringLiteral("A"), {{"PerDay", 10.0}})};
    // With true the load replaces what is there. The summary below counts 3 inserted for the rows
    // above and 2 deleted for the SALARY and SALHIST rows of storeWithEmployee().
    QVERIFY(store->load(rows, true, QStringLiteral("SALARY.csv sha256 00")).ok());
    Entries entries = entriesAfter(*store, before);
    // Each table's digest of its entered values before and after, then the summary.
    QCOMPARE(entries.size(), std::size_t{4});
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(entries[i].text(ChangeEntry::Action), QStringLiteral("digest"));
        QCOMPARE(entries[i].text(ChangeEntry::Table), QString::fromLatin1(tables()[i].name));
    }
    // SALARY held another employee before the load, so its digest has to differ; the two sides
    // would be equal for a table whose entered values stayed the same.
    QVERIFY(entries[0].columns[ChangeEntry::OldValue] != entries[0].columns[ChangeEntry::NewValue]);
    QCOMPARE(described({entries.back()}),
             QStringList{QStringLiteral(". summary <null> -> SALARY.csv sha256 00; 3 inserted, 0 changed, 2 deleted")});
    QCOMPARE(entries.back().text(ChangeEntry::Source), QStringLiteral("import-csv"));
    QVERIFY(entries.back().seal);

    store->setChangeSource(QStringLiteral("recompute"));
    before = lastEntry(*store);
    // Two computed employee fields and none for history rows. A gets 1.0 and 7.5, B gets null and
    // 7.5; B's TotalPay stays null, but TotalNet differs, so both rows count as changed. A's
    // history row is not touched.
    const BatchFields fields{{}, {}, {}, {QStringLiteral("TotalPay"), QStringLiteral("TotalNet")}, {}};
    const auto compute = [](const EmployeeRows& e) {
        return EmployeeResults{{e.name == QLatin1String("A") ? 1.0 : QVariant(), 7.5}, {}};
    };
    const WriteResult first = store->applyResults(fields, compute, QStringLiteral("as of 2025-01-31"));
    QVERIFY2(first.ok(), qPrintable(first.message));
    // Run again, nothing differs: no row changed.
    QVERIFY(store->applyResults(fields, compute, QStringLiteral("as of 2025-01-31")).ok());
    QCOMPARE(described(entriesAfter(*store, before)),
             (QStringList{QStringLiteral(". summary <null> -> as of 2025-01-31; 0 inserted, 2 changed, 0 deleted"),
                          QStringLiteral(". summary <null> -> as of 2025-01-31; 0 inserted, 0 changed, 0 deleted")}));
    QVERIFY(chainOf(*store).intact());
}

void ChangeLogTest::verifyFindsAnEntryChangedBehindTheTriggers() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    Record after = history_;
    after.setValue(QStringLiteral("PerDay"), 250.0);
    QVERIFY(store->apply({updated(history_, after)}).ok());
    const Entries entries = entriesAfter(*store, 0);
    // At least three entries, so that the last but one has a neighbour on both sides.
    QVERIFY(entries.size() >= 3);
    QVERIFY(chainOf(*store).intact());
    const qint64 target = entries[entries.size() - 2].id();
    // The guard has to go first, or the update would be refused as append-only. SQLite has a
    // trigger for updates and another for deletes; PostgreSQL has one guard for both.
    QVERIFY(shell(*store, sqlite() ? QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_SEAL_ONLY\"")
                                   : QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_GUARD\" ON \"SALARY_CHANGE_LOG\"")));
    QVERIFY(shell(*store, QStringLiteral("UPDATE \"SALARY_CHANGE_LOG\" SET \"OLD_VALUE\" = '1' WHERE \"ENTRY_ID\" = %1")
                              .arg(target)));
    const ChainCheck check = chainOf(*store);
    QVERIFY(!check.intact());
    QCOMPARE(check.brokenEntry, target);

    // An entry taken out of the middle breaks the one after it.
    auto other = storeWithEmployee();
    QVERIFY(other);
    QVERIFY(other->apply({updated(history_, after)}).ok());
    const Entries chain = entriesAfter(*other, 0);
    QVERIFY(shell(*other, sqlite() ? QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_NO_DELETE\"")
                                   : QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_GUARD\" ON \"SALARY_CHANGE_LOG\"")));
    QVERIFY(shell(*other, QStringLiteral("DELETE FROM \"SALARY_CHANGE_LOG\" WHERE \"ENTRY_ID\" = %1").arg(chain[1].id())));
    // A seal depends on the one before it. With chain[1] gone, chain[2] no longer follows from
    // chain[0], and it is the first entry that fails.
    QCOMPARE(chainOf(*other).brokenEntry, chain[2].id());
}

void ChangeLogTest::verifyWithHeadFindsATruncatedLog() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const QString head = chainOf(*store).head;
    QVERIFY(!head.isEmpty());
    QString error;
    ensureDatabaseUser(QStringLiteral("zoe"));
    QVERIFY(store->grant(QStringLiteral("zoe"), &error));
    QVERIFY(chainOf(*store, head).intact());  // the log grew past the noted head
    const qint64 last = lastEntry(*store);
    QVERIFY(shell(*store, sqlite() ? QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_NO_DELETE\"")
                                   : QStringLiteral("DROP TRIGGER \"SALARY_CHANGE_LOG_GUARD\" ON \"SALARY_CHANGE_LOG\"")));
    // The log ends with the entry that the noted head belongs to and then the grant. Deleting from
    // last - 1 takes away both, so the noted seal is gone too.
    QVERIFY(shell(*store, QStringLiteral("DELETE FROM \"SALARY_CHANGE_LOG\" WHERE \"ENTRY_ID\" >= %1").arg(last - 1)));
    const ChainCheck check = chainOf(*store, head);
    QVERIFY(!check.brokenEntry);  // what is left chains up
    // The remaining entries follow from one another, so a check without the head would still call
    // the log intact. The missing head is what makes intact() false.
    QVERIFY(!check.headFound);
    QVERIFY(!check.intact());
}

void ChangeLogTest::readersNotAllowedSeePersonalValuesHidden() {
    auto store = storeWithEmployee();
    QVERIFY(store);
    const Record personal = row(TableId::Salpers, kName, {{"SSN", QStringLiteral("000-00-0001")},
                                                           {"REASON", QStringLiteral("moved")}});
    QVERIFY(store->apply({inserted(personal)}).ok());
    Record after = personal;
    after.setValue(QStringLiteral("SSN"), QStringLiteral("000-00-0002"));
    after.setValue(QStringLiteral("REASON"), QStringLiteral("returned"));
    QVERIFY(store->apply({updated(personal, after)}).ok());
    const ChangeFilter salpers{kName, {}, {}, QStringLiteral("salpers"), false};
    QString error;
    auto full = readChanges(*store, salpers, &error);
    QVERIFY2(full, qPrintable(error));
    QCOMPARE(described(*full).size(), 3);
    QVERIFY(described(*full).join(u'\n').contains(QLatin1String("000-00-0002")));

    bool changed = false;
    QVERIFY2(store->changePersonalReaders(PersonalChange::Restrict, {}, &changed, &error), qPrintable(error));
    // The last holder keeps the right: another holds it first.
    ensureDatabaseUser(QStringLiteral("clerk"));
    QVERIFY(store->grant(QStringLiteral("clerk"), &error));
    QVERIFY(store->revoke(store->actingUser(), &error));
    if (store->actingUserReadsPersonal())
        QSKIP("the test server's superuser reads every column; the masking is tested with a clerk's role");
    auto masked = readChanges(*store, salpers, &error);
    QVERIFY2(masked, qPrintable(error));
    const QStringList lines = described(*masked);
    QCOMPARE(lines.size(), 3);
    // The old and the new number share this beginning, so one search covers both, in the insert
    // entry and in the update.
    QVERIFY2(!lines.join(u'\n').contains(QLatin1String("000-00-000")), qPrintable(lines.join(u'\n')));
    QVERIFY(lines[0].contains(QLatin1String("moved")));  // the row's other fields stay
    // The update entry stays in the list, so a reader sees that the number changed, though not
    // from what to what.
    QCOMPARE(lines[1], QStringLiteral("SALPERS.SSN update **** -> ****"));
    QCOMPARE(lines[2], QStringLiteral("SALPERS.REASON update moved -> returned"));
    // Newest first, only what the filter names.
    const ChangeFilter newest{kName, QDateTime::currentDateTimeUtc().date(), QDateTime::currentDateTimeUtc().date(),
                              QStringLiteral("SALHIST"), true};
    // Entries are stamped in UTC, so the filter's days are taken in UTC as well; the local date
    // can differ around midnight. First and last day are the same, so both ends are included.
    auto history = readChanges(*store, newest, &error);
    QVERIFY(history);
    QCOMPARE(history->size(), std::size_t{1});
    QCOMPARE(history->front().text(ChangeEntry::Action), QStringLiteral("insert"));
}

// PostgreSQL: a role that may change the three tables, and nothing more. Its writes
// are logged by the owner's functions; it cannot touch the log, and reads it masked.
void ChangeLogTest::anotherRoleWritesTheLogOnlyThroughTheTriggers() {
    if (sqlite())
        QSKIP("roles are PostgreSQL's");
    const QString location = newLocation();
    auto owner = openStore(location);
    QVERIFY(owner);
    const QString role = QStringLiteral("salary_clerk_%1").arg(QCoreApplication::applicationPid());
    QVERIFY(shell(*owner, QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
    // Runs on an early return from a failed QVERIFY too. DROP ROLE is refused while the role still
    // has privileges, so DROP OWNED goes first. The clerk's store is declared later and so is
    // destroyed earlier: its session is closed by the time this runs, while the owner's is still
    // open.
    const auto dropRole = qScopeGuard([&] {
        shell(*owner, QStringLiteral("DROP OWNED BY %1").arg(role));
        shell(*owner, QStringLiteral("DROP ROLE %1").arg(role));
    });
    const QString schema = location.section(QStringLiteral("%3D"), -1);  // the test store's search_path
    // The list gives no right on SALARY_CHANGE_LOG, which the refusals below depend on. Each text
    // is a copy, because the placeholders are replaced in place.
    for (QString grant : {QStringLiteral("GRANT USAGE ON SCHEMA {schema} TO {role}"),
                          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"SALARY\", \"SALHIST\", "
                                         "\"SALARY_COUNT\" TO {role}"),
                          // Personal values as the store gives them, restricted below.
                          QStringLiteral("GRANT INSERT, UPDATE, DELETE ON \"SALPERS\" TO {role}"),
                          QStringLiteral("GRANT SELECT ON \"SALARY_ACCESS\", \"SALARY_SCHEMA_VERSION\" TO {role}"),
                          QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA {schema} TO {role}")}) {
        grant.replace(QStringLiteral("{role}"), role).replace(QStringLiteral("{schema}"), schema);
        QVERIFY2(shell(*owner, grant), qPrintable(grant));
    }
    QString clerkLocation = location;
    // Replaces what stands between the two slashes and the at sign, a password included, with the
    // role. The rest, and with it the schema, stays the same, so both logins open one store.
    clerkLocation.replace(QRegularExpression(QStringLiteral("//[^@/]*@")), QStringLiteral("//%1@").arg(role));
    auto clerk = openStore(clerkLocation);
    QVERIFY(clerk);
    clerk->setChangeSource(QStringLiteral("PAYDESK"));
    const Record personal = row(TableId::Salpers, kName, {{"SSN", QStringLiteral("000-00-0001")}});
    const WriteResult w = clerk->apply({inserted(row(TableId::Salary, kName)), inserted(personal)});
    QVERIFY2(w.ok(), qPrintable(w.message));
    const Entries entries = entriesAfter(*owner, 0);
    QCOMPARE(entries.size(), std::size_t{3});  // the owner's grant at creation, and the two rows
    QCOMPARE(entries[1].text(ChangeEntry::DbUser), role);
    QCOMPARE(entries[1].text(ChangeEntry::Source), QStringLiteral("PAYDESK"));
    QVERIFY(chainOf(*owner).intact());

    QString error;
    // Reading, adding, changing and removing are each stopped by missing privileges. The text is
    // permission denied and not append-only: the log's own guard is not reached.
    for (const QString& sql : {QStringLiteral("DELETE FROM \"SALARY_CHANGE_LOG\""),
                               QStringLiteral("UPDATE \"SALARY_CHANGE_LOG\" SET \"SEAL\" = NULL"),
                               QStringLiteral("INSERT INTO \"SALARY_CHANGE_LOG\" (\"CHANGED_AT\", \"ACTION\") "
                                              "VALUES ('x', 'update')"),
                               QStringLiteral("SELECT * FROM \"SALARY_CHANGE_LOG\"")}) {
        QVERIFY2(!shell(*clerk, sql, &error), qPrintable(sql));
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(error));
    }
    // Only the store's owner marks a transaction as a bulk write or logs a summary.
    for (const QString& sql : {QStringLiteral("SELECT salary_begin_bulk()"), QStringLiteral("SELECT salary_log_summary('x')")}) {
        QVERIFY2(!shell(*clerk, sql, &error), qPrintable(sql));
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(error));
    }
    QCOMPARE(entriesAfter(*owner, 0).size(), std::size_t{3});
    QSqlDatabase db = clerk->database();
    // Nor do tables of the clerk's own that shadow the store's.
    QVERIFY(shell(*clerk, QStringLiteral("CREATE TEMP TABLE \"SALARY_CHANGE_BULK\" AS SELECT txid_current() AS \"TX\"")));
    // PostgreSQL looks in a session's temporary schema first, so an unqualified name would now
    // find these tables. LIMIT 0 takes over the masked view's columns without a row.
    QVERIFY(shell(*clerk, QStringLiteral("CREATE TEMP TABLE \"SALARY_CHANGE_LOG\" AS SELECT * FROM \"SALARY_CHANGE_LOG_MASKED\" LIMIT 0")));
    // Both statements need one transaction: txid_current() gives the same number throughout it, so
    // the row in the clerk's own bulk table names the very transaction that changes SALARY.
    QVERIFY(db.transaction());
    QVERIFY(shell(*clerk, QStringLiteral("INSERT INTO \"SALARY_CHANGE_BULK\" VALUES (txid_current())")));
    QVERIFY(shell(*clerk, QStringLiteral("UPDATE \"SALARY\" SET \"POSITION\" = 'shadowed'")));
    QVERIFY(db.commit());
    const Entries logged = entriesAfter(*owner, 0);
    // Still one ordinary entry in the store's log: neither the clerk's bulk mark nor its log table
    // was used.
    QCOMPARE(logged.size(), std::size_t{4});
    QCOMPARE(logged.back().text(ChangeEntry::NewValue), QStringLiteral("shadowed"));
    // The pg_temp prefix names the clerk's own tables, so the store's cannot be meant; the read of
    // the log below then runs without them.
    QVERIFY(shell(*clerk, QStringLiteral("DROP TABLE pg_temp.\"SALARY_CHANGE_BULK\", pg_temp.\"SALARY_CHANGE_LOG\"")));

    // The clerk's role does not hold the update right: it reads the masked view, which
    // hides personal values once they are restricted.
    bool restricted = false;
    QVERIFY2(owner->changePersonalReaders(PersonalChange::Restrict, {}, &restricted, &error), qPrintable(error));
    auto read = readChanges(*clerk, {kName, {}, {}, QStringLiteral("SALPERS"), false}, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->size(), std::size_t{1});
    QVERIFY2(!read->front().text(ChangeEntry::NewValue).contains(QLatin1String("000-00")),
             qPrintable(read->front().text(ChangeEntry::NewValue)));
}

// PostgreSQL: recompute reads one snapshot. It must take it once the writer before
// it has committed, or it would seal its own entry without seeing that writer's.
void ChangeLogTest::aBatchWaitingForAnotherWriterSealsAfterIt() {
    if (sqlite())
        QSKIP("SQLite's writers never overlap");
    const QString location = newLocation();
    auto shellStore = openStore(location);
    QVERIFY(shellStore);
    QVERIFY(shellStore->apply({inserted(row(TableId::Salary, kName))}).ok());
    QSqlDatabase db = shellStore->database();
    QVERIFY(db.transaction());
    QVERIFY(shell(*shellStore, QStringLiteral("UPDATE \"SALARY\" SET \"POSITION\" = 'Chief'")));
    QString batchError = QStringLiteral("not run");
    // Opens a store of its own because a Qt database connection may be used just from the thread
    // that created it. The error text starts as not run and is emptied here after a successful
    // write, so a thread that ends early cannot pass for a success.
    std::thread batch([&] {
        auto store = Store::open(location, &batchError);
        if (!store)
            return;
        const BatchFields fields{{}, {}, {}, {QStringLiteral("TotalPay")}, {}};
        const WriteResult w = store->applyResults(fields, [](const EmployeeRows&) { return EmployeeResults{{1.0}, {}}; },
                                                  QStringLiteral("as of 2025-01-31"));
        batchError = w.ok() ? QString() : w.message;
    });
    // If the batch is slower than this it starts after the commit, and the checks below hold too,
    // just without the two having overlapped.
    QThread::msleep(300);  // the batch waits for the lock the shell's change holds
    QVERIFY(db.commit());
    batch.join();
    QVERIFY2(batchError.isEmpty(), qPrintable(batchError));
    const ChainCheck check = chainOf(*shellStore);
    QVERIFY(check.intact());
    // The shell's entry had no seal when it was committed. The batch has sealed it along with its
    // own summary, which it could do because its snapshot includes that entry.
    QCOMPARE(check.unsealed, 0);
    const Entries entries = entriesAfter(*shellStore, 0);
    QCOMPARE(entries[entries.size() - 2].text(ChangeEntry::NewValue), QStringLiteral("Chief"));
    QCOMPARE(entries.back().text(ChangeEntry::Action), QStringLiteral("summary"));
}

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    return runOnEachBackend<ChangeLogTest>(argc, argv);
}

#include "test_change_log.moc"
