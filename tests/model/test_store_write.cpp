/*
 * Checks what a store keeps, refuses or reports as a conflict when it is written to, on the
 * Backend that runWriteTests() is given. Each test opens a store of its own, empty or filled by
 * storeWithTwoEmployees(), and writes through apply(), load(), BulkLoad or plain SQL on the
 * store's connection. It then reads the rows back, and after a refusal or a conflict it checks
 * that nothing of the write has stayed. Changes of one apply() or load() stand or fall together,
 * so many cases put a valid change beside a bad one.
 */
#include "model/bulk_load.h"
#include "record_text.h"
#include "store_suites.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using salary::model::Record;
using salary::model::RowChange;
using Changes = std::vector<RowChange>;
using Rows = std::vector<Record>;
// These let addColumn() and QFETCH carry the types in test data. The macro has to stand outside
// any namespace, hence the using lines above it.
Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(RowChange)
Q_DECLARE_METATYPE(Changes)
Q_DECLARE_METATYPE(Rows)

namespace salary::model::testing {
namespace {

const QString kOwner = QStringLiteral("OWNER");

// Values are given in mixed forms on purpose: a date as ISO text, the number 3.5 as text, a
// logical as 1. They come back in the type of their field, so a comparison needs
// normalizedRecord() first. WorkYearCalc 0.4567 is stored as 0.46, and 0.1 + 0.2 is the double
// 0.30000000000000004, which has no short decimal form.
Record fullEmployee() {
    return row(TableId::Salary, kOwner,
               {{"PAY_GRADE", QStringLiteral("12")},
                {"PAY_STEP", QStringLiteral("3")},
                {"DATE_this_grade", QDate(2021, 2, 28)},
                {"DATE_this_step", QStringLiteral("2022-03-01")},  // ISO text reads back as a date
                {"DATE_NEXT_step", QDate(2024, 2, 29)},
                {"CAREER_LADDER", 1},
                {"Date_next_grade", QDate(1999, 12, 31)},
                {"POSITION", QStringLiteral("O'Brien \"Chief\" Analyst; -- ÄÖÜ")},
                {"Net_Pay1", 0.1 + 0.2},
                {"Net_Pay2", QStringLiteral("3.5")},
                {"TotalPay", -1234.56},
                {"Start_Date", QDate(2027, 1, 10)},
                {"TotalNet", 1e9 + 0.01},
                {"WorkYear", 12.0},
                {"WorkMonth", 0.0},
                {"WorkDay", 31.0},
                {"Category", QStringLiteral("Tempory")},
                {"Exempt", QStringLiteral("Non-exempt")},
                {"WorkYearCalc", 0.4567}});
}

// The SSN has 11 characters, as many as the field holds; valuesThatDoNotFitAreRefused() gives it
// one more and expects a refusal.
Record fullPersonal() {
    return row(TableId::Salpers, kOwner,
               {{"SSN", QStringLiteral("000-00-0001")},
                {"DOB", QDate(1960, 1, 1)},
                {"SERVICE_COMP_DATE", QDate(1985, 6, 30)},
                {"EOD", QDate(1986, 7, 1)},
                {"DOS", QDate(2027, 3, 31)},
                {"REASON", QString(30, QLatin1Char('r'))},
                {"ADDRESS1", QStringLiteral("1 Sample Street")},
                {"ADDRESS2", QStringLiteral("Apt 2")},
                {"CITY", QStringLiteral("Demoville")},
                {"STATE", QStringLiteral("ZZ")},
                {"ZIP", QStringLiteral("00000-0000")},
                {"PHONE", QStringLiteral("(000)555-0101")}});
}

// Total_Paid is a third, which neither decimal nor binary digits can write exactly. The row id is
// left to the store, so a test that compares the whole record copies the id from the row it has
// read.
Record fullHistory() {
    return row(TableId::Salhist, kOwner,
               {{"Date_History", QDate(2026, 10, 4)},
                {"Salary_History", 52000.0},
                {"PerHr", 25.0},
                {"PerDay", 200.0},
                {"PerWeek", 1000.0},
                {"PerPeriod", 2000.0},
                {"PD#", QStringLiteral("PD-0001")},
                {"Award_Amount", 0.01},
                {"Remarks", QStringLiteral("Within-grade step")},
                {"Total_Paid", 1.0 / 3.0},
                {"Fund_Code", QStringLiteral("A")},
                {"Program_Code", QStringLiteral("P010")},
                {"Org_Code", QStringLiteral("ORG100")}});
}

// Brings a record to the form in which the store gives it back, for example the text 2022-03-01 to
// a QDate. Values and field definitions run in parallel, so one index serves both. The record is
// taken by value, and the caller's own stays as it was.
Record normalizedRecord(Record r) {
    for (std::size_t i = 0; i < r.values.size(); ++i)
        r.values[i] = normalized(r.def().fields[i], r.values[i]);
    return r;
}

// What is not text, date or logical is expected as a double, so a field type added later would
// fall under that as well.
QMetaType::Type expectedTypeId(FieldType type) {
    switch (type) {
    case FieldType::Alpha: return QMetaType::QString;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Logical: return QMetaType::Bool;
    default: return QMetaType::Double;
    }
}

// The row as this store shows it now: the employee, its personal data, or its first
// history entry.
std::optional<Record> shownRow(const Store& store, TableId table, const QString& name) {
    // Gives nothing if there is no such row. History is read oldest date first, so for OWNER of
    // storeWithTwoEmployees() the entry shown is that of 2025-01-05, not that of 2026-01-04.
    switch (table) {
    case TableId::Salary: return store.employeeNamed(name);
    case TableId::Salpers: return store.personalOf(name);
    case TableId::Salhist: {
        const auto history = store.historyOf(name);
        return history.empty() ? std::nullopt : std::optional<Record>(history.front());
    }
    }
    // Reached only if the table is none of the three above.
    return std::nullopt;
}

// Qt Test finds the tests as private slots. A slot whose name ends in _data runs first and fills
// the table of cases for the slot of the same name, which is then called once for each case.
class StoreWriteTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void everyTypeRoundTripsAndMatches_data();
    void everyTypeRoundTripsAndMatches();
    void bcdIsRoundedBeforeWriting_data();
    void bcdIsRoundedBeforeWriting();
    void valuesThatDoNotFitAreRefused_data();
    void valuesThatDoNotFitAreRefused();
    void keysThatDoNotHoldAreRefused_data();
    void keysThatDoNotHoldAreRefused();
    void staleWriteIsAConflict_data();
    void staleWriteIsAConflict();
    void failingChangeLeavesEarlierOnesUnwritten_data();
    void failingChangeLeavesEarlierOnesUnwritten();
    void renameCarriesDetails();
    void namesAlikeAlreadyStoredAreKeptAndListed();
    void bulkLoadLeavesOutNamesAlike();
    void deleteTakesDetails();
    void noDetailRowIsWithoutItsEmployeeWhoeverWrites();
    void insertedHistoryReportsRowIds();
    void loadTakesRowsInAnyOrder();
    void loadReplacesEverything();
    void loadKeepsTextAsGiven_data();
    void loadKeepsTextAsGiven();
    void countFollowsStatementsOfManyRows();
    void refusedLoadChangesNothing_data();
    void refusedLoadChangesNothing();

private:
    // OWNER with personal data and two history entries, and OTHER with one of each.
    std::unique_ptr<Store> storeWithTwoEmployees(const QString& location = {});
};

// Gives null if the store cannot be opened or filled, so callers check it before use. Tests count
// on what it writes: 2 employees, 2 personal rows and 3 history rows, and on values such as Clerk
// and 2.5 for OWNER, which some of them repeat as the row they expect to find.
std::unique_ptr<Store> StoreWriteTest::storeWithTwoEmployees(const QString& location) {
    auto store = openStore(location.isEmpty() ? newLocation() : location);
    if (!store)
        return store;
    const QString other = QStringLiteral("OTHER");
    // Each employee stands ahead of its details in the list, because a detail row of an unknown
    // employee is refused.
    const WriteResult w = store->apply({
        inserted(row(TableId::Salary, kOwner, {{"POSITION", QStringLiteral("Clerk")}, {"Net_Pay1", 2.5}})),
        inserted(row(TableId::Salpers, kOwner, {{"CITY", QStringLiteral("Demoville")}})),
        inserted(row(TableId::Salhist, kOwner, {{"Date_History", QDate(2025, 1, 5)}, {"PerDay", 100.25}})),
        inserted(row(TableId::Salhist, kOwner, {{"Date_History", QDate(2026, 1, 4)}, {"PerDay", 104.5}})),
        inserted(row(TableId::Salary, other, {{"POSITION", QStringLiteral("Analyst")}})),
        inserted(row(TableId::Salpers, other, {{"CITY", QStringLiteral("Elsewhere")}})),
        inserted(row(TableId::Salhist, other, {{"Date_History", QDate(2025, 2, 2)}})),
    });
    // QVERIFY cannot be used here, as it leaves the function with a plain return; the message goes
    // to the log and the caller's QVERIFY fails on the null.
    if (!w.ok()) {
        qWarning().noquote() << w.message;
        return nullptr;
    }
    return store;
}

// changedField is the field that the second half of the test updates. In the blank records it is a
// blank one, so there the update has to find a row by its nulls and then fill one of them.
void StoreWriteTest::everyTypeRoundTripsAndMatches_data() {
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("changedField");
    QTest::newRow("employee, every field") << fullEmployee() << QStringLiteral("Net_Pay1");
    QTest::newRow("employee, all blank") << row(TableId::Salary, kOwner) << QStringLiteral("POSITION");
    QTest::newRow("personal, every field") << fullPersonal() << QStringLiteral("DOS");
    QTest::newRow("personal, all blank") << row(TableId::Salpers, kOwner) << QStringLiteral("EOD");
    QTest::newRow("history, every field") << fullHistory() << QStringLiteral("Total_Paid");
    QTest::newRow("history, all blank") << row(TableId::Salhist, kOwner) << QStringLiteral("PerDay");
}

// What is read back equals what was written, in each field's own type, and an
// update against the row as read finds it: the optimistic check matches every type,
// blanks included.
void StoreWriteTest::everyTypeRoundTripsAndMatches() {
    QFETCH(Record, record);
    QFETCH(QString, changedField);
    auto store = freshStore();
    QVERIFY(store);
    Changes changes;
    // A detail row needs its employee, so a blank one goes in first.
    if (record.table != TableId::Salary)
        changes.push_back(inserted(row(TableId::Salary, kOwner)));
    changes.push_back(inserted(record));
    const WriteResult w = store->apply(changes);
    QVERIFY2(w.ok(), qPrintable(w.message));

    const auto read = shownRow(*store, record.table, kOwner);
    QVERIFY(read);
    Record expected = normalizedRecord(record);
    // The id is known only after the insert. It is copied over so that the comparison covers
    // everything else.
    expected.rowId = read->rowId;
    QVERIFY2(*read == expected, qPrintable(describe(*read) + QStringLiteral("\n") + describe(expected)));
    // Blanks are left out here, since a null value need not carry the type of its field.
    for (std::size_t i = 0; i < read->values.size(); ++i)
        if (!read->values[i].isNull())
            QCOMPARE(read->values[i].typeId(), int(expectedTypeId(read->def().fields[i].type)));
    // Only history rows have an id of their own; the other two tables are found by NAME, and their
    // records keep 0.
    QCOMPARE(read->rowId != 0, record.table == TableId::Salhist);

    Record after = *read;
    const FieldType type = field(after.def(), changedField).type;
    // The new value must suit the type of the field. 7.25 is exact in binary and has two decimals,
    // so rounding cannot change it before the final comparison.
    after.setValue(changedField, type == FieldType::Date ? QVariant(QDate(2030, 5, 6))
                                 : type == FieldType::Alpha ? QVariant(QStringLiteral("changed"))
                                                            : QVariant(7.25));
    // The row as read goes along as the state that must still be stored. If one field did not
    // compare equal to itself after the round trip, this would end as a conflict.
    const WriteResult u = store->apply({updated(*read, after)});
    QVERIFY2(u.ok(), qPrintable(u.message));
    QCOMPARE(shownRow(*store, record.table, kOwner), std::optional<Record>(after));
}

// 0.125 is exact in binary, so it is a true half: away from zero gives 0.13, where rounding to
// even would give 0.12. 0.4549 must be rounded in one step; going by way of 0.455 would end at
// 0.46.
void StoreWriteTest::bcdIsRoundedBeforeWriting_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("four decimals up") << 0.4567 << 0.46;
    QTest::newRow("four decimals down") << 0.4549 << 0.45;
    QTest::newRow("half away from zero") << 0.125 << 0.13;
    QTest::newRow("negative half") << -0.125 << -0.13;
    QTest::newRow("rounds to whole") << 0.999 << 1.0;
    QTest::newRow("already two decimals") << 0.25 << 0.25;
}

void StoreWriteTest::bcdIsRoundedBeforeWriting() {
    QFETCH(double, value);
    QFETCH(double, stored);
    auto store = freshStore();
    QVERIFY(store);
    QVERIFY(store->apply({inserted(row(TableId::Salary, kOwner, {{"WorkYearCalc", value}}))}).ok());
    QCOMPARE(fieldOf(store->employeeNamed(kOwner), "WorkYearCalc").toDouble(), stored);
    // Read again with plain SQL, to show that the rounded value is what the table holds and not
    // something the store works out while reading.
    QSqlQuery raw(store->database());
    QVERIFY(raw.exec(QStringLiteral("SELECT \"WorkYearCalc\" FROM \"SALARY\"")) && raw.next());
    QCOMPARE(raw.value(0).toDouble(), stored);
}

// The lengths are one over the limit, such as 46 characters for 45 or 12 for 11, so a limit that
// is off by one shows up here.
void StoreWriteTest::valuesThatDoNotFitAreRefused_data() {
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("message");
    QTest::newRow("position too long")
        << row(TableId::Salary, kOwner, {{"POSITION", QString(46, QLatin1Char('p'))}})
        << QStringLiteral("POSITION holds at most 45 characters; the value has 46.");
    QTest::newRow("name too long") << row(TableId::Salary, QString(25, QLatin1Char('N')))
                                   << QStringLiteral("NAME holds at most 24 characters; the value has 25.");
    QTest::newRow("SSN too long") << row(TableId::Salpers, kOwner, {{"SSN", QStringLiteral("000-00-00011")}})
                                  << QStringLiteral("SSN holds at most 11 characters; the value has 12.");
    QTest::newRow("PD# too long") << row(TableId::Salhist, kOwner, {{"PD#", QString(11, QLatin1Char('9'))}})
                                  << QStringLiteral("PD# holds at most 10 characters; the value has 11.");
    // QStringLiteral takes its length from the literal and not from the first NUL, so the text
    // really has the NUL and the x after it.
    QTest::newRow("NUL in a text") << row(TableId::Salpers, kOwner, {{"ADDRESS1", QStringLiteral("1 Elm St\0x")}})
                                   << QStringLiteral("ADDRESS1 holds a control character (code 0)");
    QTest::newRow("line break in a name") << row(TableId::Salary, QStringLiteral("TWO\nLINES"))
                                          << QStringLiteral("NAME holds a control character (code 10)");
    QTest::newRow("escape in a remark") << row(TableId::Salhist, kOwner, {{"Remarks", QStringLiteral("\x1b[2J")}})
                                        << QStringLiteral("Remarks holds a control character (code 27)");
    // A null NAME, an empty one in the next case and one of spaces after that: all three count as
    // blank.
    QTest::newRow("name blank") << row(TableId::Salary, QString(), {{"NAME", QVariant()}})
                                << QStringLiteral("Employee Name must not be blank.");
    QTest::newRow("name empty") << row(TableId::Salary, QString()) << QStringLiteral("Employee Name must not be blank.");
    QTest::newRow("name only spaces") << row(TableId::Salary, QStringLiteral("   "))
                                      << QStringLiteral("Employee Name must not be blank.");
    // 2023 is not a leap year, so this text has the form of a date but names no day.
    QTest::newRow("no such day") << row(TableId::Salpers, kOwner, {{"DOB", QStringLiteral("2023-02-29")}})
                                 << QStringLiteral("DOB expects a date");
    // QDate itself accepts the year 12027, so the refusal has to come from the store's own check.
    QTest::newRow("year with five digits") << row(TableId::Salary, kOwner, {{"Start_Date", QDate(12027, 1, 10)}})
                                           << QStringLiteral("Start_Date expects a date");
    QTest::newRow("not a number") << row(TableId::Salhist, kOwner, {{"PerDay", QStringLiteral("lots")}})
                                  << QStringLiteral("PerDay expects an amount of money.");
}

// Refused whole: the valid changes beside the bad one are not stored either, and a
// long text is never cut to fit.
void StoreWriteTest::valuesThatDoNotFitAreRefused() {
    QFETCH(Record, record);
    QFETCH(QString, message);
    auto store = freshStore();
    QVERIFY(store);
    const Record owner = row(TableId::Salary, kOwner);
    // Both ways of writing must refuse with the same words. They share one store, which works
    // because the first refusal has to leave it empty for the second.
    for (bool viaLoad : {false, true}) {
        const WriteResult w = viaLoad ? store->load({owner, record}, true) : store->apply({inserted(owner), inserted(record)});
        QCOMPARE(w.outcome, WriteOutcome::Refused);
        // Looks for the text anywhere in the message, because load() puts the number and table of
        // the record ahead of it.
        QVERIFY2(w.message.contains(message), qPrintable(w.message));
        // A count of 0 in SALARY shows that the valid employee written beside the bad record is
        // not there either.
        for (TableId t : {TableId::Salary, TableId::Salpers, TableId::Salhist})
            QCOMPARE(rowCount(*store, t), 0);
    }
}

void StoreWriteTest::keysThatDoNotHoldAreRefused_data() {
    QTest::addColumn<RowChange>("change");
    QTest::addColumn<QString>("message");
    // The same values that storeWithTwoEmployees() stores for OTHER, so the renames below fail on
    // the new name and not as a stale update.
    const Record other = row(TableId::Salary, QStringLiteral("OTHER"), {{"POSITION", QStringLiteral("Analyst")}});
    Record renamed = other;
    renamed.setValue(QStringLiteral("NAME"), kOwner);
    QTest::newRow("employee exists") << inserted(row(TableId::Salary, kOwner))
                                     << QStringLiteral("An employee named OWNER already exists.");
    QTest::newRow("rename onto another employee")
        << updated(other, renamed) << QStringLiteral("An employee named OWNER already exists.");
    // Names that differ only in letter case or spaces around them are one name.
    const QString alike = QStringLiteral("An employee named OWNER already exists; %1 differs from it only in letter "
                                         "case or in spaces around it, and is the same name.");
    QTest::newRow("employee exists in small letters")
        << inserted(row(TableId::Salary, QStringLiteral("owner"))) << alike.arg(QStringLiteral("owner"));
    // The message repeats the name as it was given, spaces included.
    QTest::newRow("employee exists, spaces around")
        << inserted(row(TableId::Salary, QStringLiteral(" Owner  "))) << alike.arg(QStringLiteral(" Owner  "));
    renamed.setValue(QStringLiteral("NAME"), QStringLiteral("Owner"));
    QTest::newRow("rename onto another employee in other letters")
        << updated(other, renamed) << alike.arg(QStringLiteral("Owner"));
    QTest::newRow("personal data without employee")
        << inserted(row(TableId::Salpers, QStringLiteral("NOBODY"))) << QStringLiteral("no employee named NOBODY");
    // The employee has to exist before a detail row is accepted; the store does not create one
    // from the NAME of the detail.
    QTest::newRow("history without employee")
        << inserted(row(TableId::Salhist, QStringLiteral("NOBODY"))) << QStringLiteral("no employee named NOBODY");
    // An employee has at most one personal row, while history may hold many.
    QTest::newRow("second personal row")
        << inserted(row(TableId::Salpers, kOwner)) << QStringLiteral("There is already personal data for OWNER.");
}

void StoreWriteTest::keysThatDoNotHoldAreRefused() {
    QFETCH(RowChange, change);
    QFETCH(QString, message);
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    const WriteResult w = store->apply({change});
    QCOMPARE(w.outcome, WriteOutcome::Refused);
    QVERIFY2(w.message.contains(message), qPrintable(w.message));
    // 2, 2 and 3 are the counts that storeWithTwoEmployees() leaves. The POSITION of OTHER is read
    // as well, since a rename that was half done would not show in the counts.
    QCOMPARE(rowCount(*store, TableId::Salary), 2);
    QCOMPARE(rowCount(*store, TableId::Salpers), 2);
    QCOMPARE(rowCount(*store, TableId::Salhist), 3);
    QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("OTHER")), "POSITION").toString(),
             QStringLiteral("Analyst"));
}

void StoreWriteTest::staleWriteIsAConflict_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("staleDelete");
    QTest::addColumn<QString>("otherField");  // empty: the other program deletes the row
    QTest::addColumn<QVariant>("otherValue");
    // The table travels as an int and is cast back to TableId in the test.
    const auto add = [](const char* name, TableId t, bool staleDelete, const char* field, const QVariant& v) {
        QTest::newRow(name) << int(t) << staleDelete << QString::fromLatin1(field) << v;
    };
    add("employee: text changed", TableId::Salary, false, "POSITION", QStringLiteral("Manager"));
    // Blanks have cases of their own because a null in SQL is not equal to anything with a plain
    // =. A check written that way would miss a blank that was filled, or see a change in one that
    // was not.
    add("employee: blank filled", TableId::Salary, false, "PAY_GRADE", QStringLiteral("07"));
    add("employee: text blanked", TableId::Salary, false, "POSITION", QVariant());
    add("employee: number changed", TableId::Salary, false, "Net_Pay1", 2.75);
    add("employee: logical changed", TableId::Salary, false, "CAREER_LADDER", true);
    // With no field name the other program deletes the row, and the value is not used.
    add("employee: deleted", TableId::Salary, false, "", {});
    add("employee delete: text changed", TableId::Salary, true, "POSITION", QStringLiteral("Manager"));
    add("personal: text changed", TableId::Salpers, false, "CITY", QStringLiteral("Faraway"));
    add("personal: blank filled", TableId::Salpers, false, "SSN", QStringLiteral("000-00-0042"));
    add("history: money changed", TableId::Salhist, false, "PerDay", 101.5);
    // The new date is earlier than 2025-01-05, so the entry stays the first in the history and
    // shownRow() still finds the same row after the change.
    add("history: date changed", TableId::Salhist, false, "Date_History", QDate(2024, 12, 30));
    // Both programs delete the same entry; the second must be told of a conflict although the row
    // is gone, as it wanted.
    add("history delete: deleted", TableId::Salhist, true, "", {});
}

// Two programs show the same row; one stores a change, then the other stores its own
// change of the row it read. The second finds the row changed and writes nothing.
void StoreWriteTest::staleWriteIsAConflict() {
    QFETCH(int, table);
    QFETCH(bool, staleDelete);
    QFETCH(QString, otherField);
    QFETCH(QVariant, otherValue);
    const auto id = static_cast<TableId>(table);
    const QString location = newLocation();
    auto mine = storeWithTwoEmployees(location);
    QVERIFY(mine);
    // A second store on the same location plays the other program. Both read the row before either
    // writes, so both hold the same state of it.
    auto other = openStore(location);
    QVERIFY(other);

    const auto shown = shownRow(*mine, id, kOwner);
    QVERIFY(shown);
    const auto seenByOther = shownRow(*other, id, kOwner);
    QVERIFY(seenByOther);
    if (otherField.isEmpty()) {
        QVERIFY(other->apply({deleted(*seenByOther)}).ok());
    } else {
        Record changed = *seenByOther;
        changed.setValue(otherField, otherValue);
        const WriteResult w = other->apply({updated(*seenByOther, changed)});
        QVERIFY2(w.ok(), qPrintable(w.message));
    }
    // Nothing if the row was the employee and is now deleted; for a deleted history entry it is
    // the next one, of 2026-01-04.
    const auto storedByOther = shownRow(*other, id, kOwner);

    Record myEdit = *shown;
    // These are fields that the other program does not touch in any of the cases. The conflict
    // therefore comes from comparing the whole row as read, not from two edits of one field.
    myEdit.setValue(id == TableId::Salary    ? QStringLiteral("Exempt")
                    : id == TableId::Salpers ? QStringLiteral("PHONE")
                                             : QStringLiteral("Remarks"),
                    QStringLiteral("mine"));
    const WriteResult w = mine->apply({staleDelete ? deleted(*shown) : updated(*shown, myEdit)});
    QCOMPARE(w.outcome, WriteOutcome::Conflict);
    QVERIFY2(w.message.startsWith(QLatin1String("Another user changed")), qPrintable(w.message));
    QVERIFY2(w.message.contains(kOwner), qPrintable(w.message));
    // The row is as the other program left it, so nothing of the second write has come through.
    QCOMPARE(shownRow(*mine, id, kOwner), storedByOther);
}

void StoreWriteTest::failingChangeLeavesEarlierOnesUnwritten_data() {
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<int>("outcome");
    // Has to equal the stored OWNER field by field. Otherwise the first change of a case would
    // already be the conflict, and the case would prove nothing about undoing it.
    const Record owner = row(TableId::Salary, kOwner, {{"POSITION", QStringLiteral("Clerk")}, {"Net_Pay1", 2.5}});
    Record promoted = owner;
    promoted.setValue(QStringLiteral("POSITION"), QStringLiteral("Director"));
    // A POSITION that OTHER does not have, so a change based on this record finds no matching row.
    Record staleOther = row(TableId::Salary, QStringLiteral("OTHER"), {{"POSITION", QStringLiteral("not what is stored")}});
    QTest::newRow("update, then a duplicate employee")
        << Changes{updated(owner, promoted), inserted(row(TableId::Salary, QStringLiteral("OTHER")))}
        << int(WriteOutcome::Refused);
    // Before and after are the same record here: an update that changes nothing is still checked
    // against what is stored.
    QTest::newRow("new history, then a stale update")
        << Changes{inserted(row(TableId::Salhist, kOwner)), updated(staleOther, staleOther)} << int(WriteOutcome::Conflict);
    QTest::newRow("new employee, then history of nobody")
        << Changes{inserted(row(TableId::Salary, QStringLiteral("NEW"))), inserted(row(TableId::Salpers, QStringLiteral("NEW"))),
                   inserted(row(TableId::Salhist, QStringLiteral("NOBODY")))}
        << int(WriteOutcome::Refused);
    // Deleting OWNER also takes its personal data and history, so all of that has to be back once
    // the second delete fails.
    QTest::newRow("delete, then a stale delete")
        << Changes{deleted(owner), deleted(staleOther)} << int(WriteOutcome::Conflict);
}

void StoreWriteTest::failingChangeLeavesEarlierOnesUnwritten() {
    QFETCH(Changes, changes);
    QFETCH(int, outcome);
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    // Taken before the write, so the comparison below covers the row ids and values of the details
    // as well as the employee.
    const auto employee = store->employeeNamed(kOwner);
    const auto personal = store->personalOf(kOwner);
    const auto history = store->historyOf(kOwner);
    QCOMPARE(int(store->apply(changes).outcome), outcome);
    QCOMPARE(store->employeeNamed(kOwner), employee);
    QCOMPARE(store->personalOf(kOwner), personal);
    QCOMPARE(store->historyOf(kOwner), history);
    // Catches the employee NEW, which a comparison of OWNER's rows would not show.
    QCOMPARE(store->employeeCount(), 2);
}

// As a form stores a renamed employee: its changed detail rows under the old NAME,
// then the master row; the details end up under the new NAME with their row ids.
void StoreWriteTest::renameCarriesDetails() {
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    const auto shownEmployee = store->employeeNamed(kOwner);
    const auto shownPersonal = store->personalOf(kOwner);
    const auto history = store->historyOf(kOwner);
    const auto othersHistory = store->historyOf(QStringLiteral("OTHER"));
    QVERIFY(shownEmployee && shownPersonal);
    QCOMPARE(history.size(), std::size_t(2));
    const Record& employee = *shownEmployee;
    // The changed history row goes ahead of the employee in the list, while its stored NAME is
    // still OWNER, as it was read.
    Record remarked = history[1];
    remarked.setValue(QStringLiteral("Remarks"), QStringLiteral("renamed today"));
    Record renamed = employee;
    renamed.setValue(QStringLiteral("NAME"), QStringLiteral("AAA NEW NAME"));
    const WriteResult w = store->apply({updated(history[1], remarked), updated(employee, renamed)});
    QVERIFY2(w.ok(), qPrintable(w.message));

    QVERIFY(!store->employeeNamed(kOwner));
    QVERIFY(!store->personalOf(kOwner));
    QVERIFY(store->historyOf(kOwner).empty());
    // AAA NEW NAME sorts ahead of OTHER, so the renamed employee must now be the first one.
    QCOMPARE(store->firstEmployee(), std::optional<Record>(renamed));
    // Apart from NAME, the personal data must be just what it was, though no change in the list
    // mentions it.
    Record movedPersonal = *shownPersonal;
    movedPersonal.setValue(QStringLiteral("NAME"), renamed.name());
    QCOMPARE(store->personalOf(renamed.name()), movedPersonal);
    auto moved = store->historyOf(renamed.name());
    QCOMPARE(moved.size(), std::size_t(2));
    // The same ids show that the entries were moved to the new name, not deleted and written anew.
    QCOMPARE(moved[0].rowId, history[0].rowId);
    QCOMPARE(moved[1].rowId, history[1].rowId);
    QCOMPARE(moved[1].value(QStringLiteral("Remarks")).toString(), QStringLiteral("renamed today"));
    QCOMPARE(store->historyOf(QStringLiteral("OTHER")), othersHistory);
}

// Pairs stored before they were refused stay, and are listed; an employee may change
// the letter case of its own name.
void StoreWriteTest::namesAlikeAlreadyStoredAreKeptAndListed() {
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    {
        // Plain SQL gets past the check for names alike that apply() makes, which is how the pairs
        // come to be stored here.
        QSqlQuery q(store->database());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") VALUES ('owner'), ('Other ')")),
                 qPrintable(q.lastError().text()));
    }
    // One list for each group of names alike. Within a group capitals come first, so OTHER stands
    // before the name with small letters.
    QCOMPARE(store->namesAlike(), (std::vector<QStringList>{{"OTHER", "Other "}, {"OWNER", "owner"}}));
    const auto owner = store->employeeNamed(QStringLiteral("owner"));
    QVERIFY(owner);
    Record renamed = *owner;
    renamed.setValue(QStringLiteral("NAME"), QStringLiteral("Owner"));
    // The row owner may not become Owner while OWNER is there as another row, even though the two
    // were already alike before the change.
    QCOMPARE(store->apply({updated(*owner, renamed)}).message,
             QStringLiteral("An employee named OWNER already exists; Owner differs from it only in letter case or in "
                            "spaces around it, and is the same name."));
    const auto other = store->employeeNamed(QStringLiteral("OTHER"));
    QVERIFY(other);
    renamed = *other;
    // Others is no longer alike to the remaining name, which then stands alone, so the group drops
    // out of the list.
    renamed.setValue(QStringLiteral("NAME"), QStringLiteral("Others"));
    const WriteResult w = store->apply({updated(*other, renamed)});
    QVERIFY2(w.ok(), qPrintable(w.message));
    QCOMPARE(store->namesAlike(), (std::vector<QStringList>{{"OWNER", "owner"}}));
}

// The later rows of a name in other letters are found and left out, with the details
// that name them; without replace an employee in the store counts too.
void StoreWriteTest::bulkLoadLeavesOutNamesAlike() {
    // The steps run in this order: begin, add, finish the staging, look for names alike, leave
    // them out, look for details without an employee, store. Each mode gets a store of its own, as
    // the last step writes to it.
    for (bool replace : {true, false}) {
        auto store = storeWithTwoEmployees();
        QVERIFY(store);
        BulkLoad load(*store);
        QString error;
        QVERIFY2(load.begin(&error), qPrintable(error));
        const QStringList names{QStringLiteral("ALDEN"), QStringLiteral("alden"), QStringLiteral("Owner"),
                                QStringLiteral("Alden")};
        // Positions count from 1, which leaves 0 free to mean an employee who is already in the
        // store.
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(load.add(row(TableId::Salary, names[i]), i + 1, &error), qPrintable(error));
        // Names the second employee row exactly. That row will be left out, and this detail must
        // not pass to ALDEN, whose name is only alike.
        QVERIFY2(load.add(row(TableId::Salpers, QStringLiteral("alden")), 1, &error), qPrintable(error));
        QVERIFY2(load.finishStaging(&error), qPrintable(error));
        QStringList found;
        QVERIFY2(load.forEachSameName(
                     replace,
                     [&](const BulkLoad::SameName& s) {
                         found << QStringLiteral("%1 %2 ~ %3 %4").arg(s.position).arg(s.name, s.other).arg(s.otherPosition);
                         return true;
                     },
                     &error),
                 qPrintable(error));
        // ALDEN is row 1, so alden at 2 and Alden at 4 are reported against it. Owner at 3 clashes
        // only with the stored OWNER, which no longer counts if the load replaces everything.
        QStringList expected{QStringLiteral("2 alden ~ ALDEN 1"), QStringLiteral("4 Alden ~ ALDEN 1")};
        // Inserted between the two others because the reports come in the order of the positions.
        if (!replace)
            expected.insert(1, QStringLiteral("3 Owner ~ OWNER 0"));
        QCOMPARE(found, expected);
        // Comes before the search for orphans, which then also reports the details whose employee
        // has just been left out.
        QVERIFY2(load.leaveOutSameNames(replace, &error), qPrintable(error));
        QStringList orphans;
        QVERIFY2(load.forEachOrphan(
                     TableId::Salpers, replace,
                     [&](const BulkLoad::Orphan& o) {
                         orphans << QStringLiteral("%1 %2").arg(o.name).arg(o.employeeLeftOut);
                         return true;
                     },
                     &error),
                 qPrintable(error));
        // 2 is the position of the employee row that was left out, so a report can point from the
        // detail to the cause.
        QCOMPARE(orphans, QStringList{QStringLiteral("alden 2")});
        const WriteResult w = load.store(replace, {});
        QVERIFY2(w.ok(), qPrintable(w.message));
        // With replace the stored employees are gone and Owner is taken in. Without it the stored
        // OWNER stays, Owner is left out, and ALDEN is the one name added.
        QCOMPARE(store->employeeNames(0, 10), replace ? (QStringList{QStringLiteral("ALDEN"), QStringLiteral("Owner")})
                                                      : (QStringList{QStringLiteral("ALDEN"), QStringLiteral("OTHER"),
                                                                     QStringLiteral("OWNER")}));
        // The one personal row of the load was an orphan and is not stored. So replacing leaves
        // none, and adding leaves the 2 that were there.
        QCOMPARE(rowCount(*store, TableId::Salpers), replace ? 0 : 2);
    }
}

void StoreWriteTest::deleteTakesDetails() {
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    const auto othersPersonal = store->personalOf(QStringLiteral("OTHER"));
    const auto othersHistory = store->historyOf(QStringLiteral("OTHER"));
    const auto owner = store->employeeNamed(kOwner);
    QVERIFY(owner);
    // Only the employee is named in the change; the store has to take the details along.
    const WriteResult w = store->apply({deleted(*owner)});
    QVERIFY2(w.ok(), qPrintable(w.message));
    QVERIFY(!store->employeeNamed(kOwner));
    QVERIFY(!store->personalOf(kOwner));
    QVERIFY(store->historyOf(kOwner).empty());
    // Of 2 personal and 3 history rows one each remains, both of OTHER. The counts would also show
    // rows left behind under a name that is no longer an employee.
    QCOMPARE(rowCount(*store, TableId::Salpers), 1);
    QCOMPARE(rowCount(*store, TableId::Salhist), 1);
    QCOMPARE(store->personalOf(QStringLiteral("OTHER")), othersPersonal);
    QCOMPARE(store->historyOf(QStringLiteral("OTHER")), othersHistory);
}

void StoreWriteTest::insertedHistoryReportsRowIds() {
    auto store = freshStore();
    QVERIFY(store);
    // Of these four changes only the two history rows report an id, in the order of the list and
    // not by date.
    const WriteResult w = store->apply({
        inserted(row(TableId::Salary, kOwner)),
        inserted(row(TableId::Salhist, kOwner, {{"Date_History", QDate(2026, 1, 1)}})),
        inserted(row(TableId::Salpers, kOwner)),
        inserted(row(TableId::Salhist, kOwner, {{"Date_History", QDate(2020, 1, 1)}})),
    });
    QVERIFY2(w.ok(), qPrintable(w.message));
    auto history = store->historyOf(kOwner);
    // The entry of 2026 is written first but read second, because history is read oldest first;
    // hence the indexes are swapped.
    QCOMPARE(w.insertedRowIds, (std::vector<qint64>{history[1].rowId, history[0].rowId}));
    QVERIFY(history[0].rowId != history[1].rowId);

    // A deleted entry's id, even the newest, is not given again: a stale copy of it
    // can never match a later entry.
    QVERIFY(store->apply({deleted(history[0])}).ok());
    // The entry just deleted, that of 2020, was written last and so had the newest id. That is the
    // one an id counted from the highest row left would give out again.
    const WriteResult again = store->apply({inserted(row(TableId::Salhist, kOwner))});
    QVERIFY(again.ok());
    QCOMPARE(again.insertedRowIds.size(), std::size_t(1));
    QVERIFY(again.insertedRowIds[0] > history[0].rowId);
}

void StoreWriteTest::loadTakesRowsInAnyOrder() {
    auto store = freshStore();
    QVERIFY(store);
    // Details come ahead of their employees here, which apply() would refuse. load() looks for the
    // employee among all the rows it is given.
    const WriteResult w = store->load({fullHistory(), fullPersonal(), row(TableId::Salary, QStringLiteral("ZED")),
                                       fullEmployee(), row(TableId::Salhist, QStringLiteral("ZED"))},
                                      false);
    QVERIFY2(w.ok(), qPrintable(w.message));
    QCOMPARE(store->employeeCount(), 2);
    // Personal data has no row id, so the whole record can be compared; for history, which gets
    // one, the size is enough here.
    QCOMPARE(store->personalOf(kOwner), normalizedRecord(fullPersonal()));
    QCOMPARE(store->historyOf(kOwner).size(), std::size_t(1));
    QCOMPARE(store->historyOf(QStringLiteral("ZED")).size(), std::size_t(1));
}

void StoreWriteTest::loadReplacesEverything() {
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    // Without replace the load adds to what is there: 2 employees and 1 make 3.
    QVERIFY(store->load({row(TableId::Salary, QStringLiteral("ADDED"))}, false).ok());
    QCOMPARE(store->employeeCount(), 3);
    const WriteResult w = store->load({row(TableId::Salary, QStringLiteral("ONLY")),
                                       row(TableId::Salhist, QStringLiteral("ONLY"))},
                                      true);
    QVERIFY2(w.ok(), qPrintable(w.message));
    QCOMPARE(store->employeeNames(0, 10), QStringList{QStringLiteral("ONLY")});
    QCOMPARE(store->employeeCount(), 1);
    // The new rows hold no personal data, so none may be left from OWNER or OTHER.
    QCOMPARE(rowCount(*store, TableId::Salpers), 0);
    QCOMPARE(rowCount(*store, TableId::Salhist), 1);
}

// Texts with characters that a staging format may use for itself: tabs between fields,
// backslashes, quotes, braces, the word NULL. In the second case each backslash is a real
// character of the text, followed by a letter, a dot or another backslash.
void StoreWriteTest::loadKeepsTextAsGiven_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("tab, backslash") << QStringLiteral("a\tb\\c\t\\");
    QTest::newRow("escapes as text") << QStringLiteral("\\N \\t \\\\ \\.");
    QTest::newRow("the word NULL") << QStringLiteral("NULL");
    QTest::newRow("quotes, braces, comma") << QStringLiteral("\"{a,b}\" 'c'");
    QTest::newRow("ends in a backslash") << QStringLiteral("z\\");
}

// The rows of a load reach the store through their staging tables: no character of a
// text, however the staging writes it, changes on the way.
void StoreWriteTest::loadKeepsTextAsGiven() {
    QFETCH(QString, text);
    auto store = freshStore();
    QVERIFY(store);
    // The text is part of the NAME too, so it has to come through unchanged in the key that ties
    // the three rows together. The longest case has 11 characters and makes a name of 13, within
    // the limit of 24.
    const QString name = QStringLiteral("N ") + text;
    const WriteResult w = store->load({row(TableId::Salary, name, {{"POSITION", text}}),
                                       row(TableId::Salpers, name, {{"ADDRESS1", text}}),
                                       row(TableId::Salhist, name, {{"Remarks", text}})},
                                      false);
    QVERIFY2(w.ok(), qPrintable(w.message));
    QCOMPARE(store->employeeNames(0, 10), QStringList{name});
    QCOMPARE(fieldOf(store->employeeNamed(name), "POSITION").toString(), text);
    QCOMPARE(fieldOf(store->personalOf(name), "ADDRESS1").toString(), text);
    const auto history = store->historyOf(name);
    QCOMPARE(history.size(), std::size_t(1));
    QCOMPARE(history.front().value("Remarks").toString(), text);
}

// Written by another program, a statement at a time: the count moves by every row a
// statement inserts or deletes, and not at all for one that touches none.
void StoreWriteTest::countFollowsStatementsOfManyRows() {
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    QSqlQuery q(store->database());
    // From 2 employees: three are added to make 5, the second statement selects no rows, and the
    // delete finds M1 and M3 but no NONE, which leaves 3.
    for (const char* sql : {"INSERT INTO \"SALARY\" (\"NAME\") VALUES ('M1'), ('M2'), ('M3')",
                            "INSERT INTO \"SALARY\" (\"NAME\") SELECT \"NAME\" FROM \"SALARY\" WHERE 1 = 0",
                            "DELETE FROM \"SALARY\" WHERE \"NAME\" IN ('M1', 'M3', 'NONE')"})
        QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
    QCOMPARE(store->employeeCount(), 3);
    // The count given by employeeCount() must agree with the rows that are really in the table.
    QCOMPARE(store->employeeCount(), rowCount(*store, TableId::Salary));
}

void StoreWriteTest::refusedLoadChangesNothing_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("message");
    const Record fresh = row(TableId::Salary, QStringLiteral("FRESH"));
    // Each case runs for adding and for replacing. The mode is put into the name of the case, so a
    // failure shows which of the two it was.
    for (bool replace : {false, true}) {
        const char* mode = replace ? "replace" : "add";
        // The number in the message counts from 1 over all the rows given, whatever their table:
        // the personal row is record 2 although it is the first of its kind.
        QTest::addRow("%s: text too long", mode)
            << Rows{fresh, row(TableId::Salpers, QStringLiteral("FRESH"), {{"STATE", QStringLiteral("ZZZ")}})} << replace
            << QStringLiteral("Record 2 (SALPERS): STATE holds at most 2 characters");
        QTest::addRow("%s: history of nobody", mode)
            << Rows{fresh, row(TableId::Salhist, QStringLiteral("NOBODY"))} << replace
            << QStringLiteral("Record 2 (SALHIST): There is no employee named NOBODY");
        QTest::addRow("%s: employee twice", mode)
            << Rows{fresh, row(TableId::Salary, QStringLiteral("X")), fresh} << replace
            << QStringLiteral("Record 3 (SALARY): An employee named FRESH already exists.");
        QTest::addRow("%s: employee twice in other letters", mode)
            << Rows{fresh, row(TableId::Salary, QStringLiteral("X")), row(TableId::Salary, QStringLiteral("Fresh"))}
            << replace << QStringLiteral("Record 3 (SALARY): An employee named FRESH already exists; Fresh differs");
        // Only when adding: a load that replaces everything drops OWNER, so owner would clash with
        // nobody.
        if (!replace)
            QTest::addRow("%s: a stored employee in other letters", mode)
                << Rows{fresh, row(TableId::Salary, QStringLiteral("owner"))} << replace
                << QStringLiteral("Record 2 (SALARY): An employee named OWNER already exists; owner differs");
        // FRESH is an employee of the same load, so the first personal row is accepted and the
        // refusal falls on the second, at record 3.
        QTest::addRow("%s: personal data twice", mode)
            << Rows{row(TableId::Salpers, QStringLiteral("FRESH")), fresh, row(TableId::Salpers, QStringLiteral("FRESH"))}
            << replace << QStringLiteral("Record 3 (SALPERS): There is already personal data for FRESH.");
    }
}

void StoreWriteTest::refusedLoadChangesNothing() {
    QFETCH(Rows, rows);
    QFETCH(bool, replace);
    QFETCH(QString, message);
    auto store = storeWithTwoEmployees();
    QVERIFY(store);
    const auto history = store->historyOf(kOwner);
    const WriteResult w = store->load(rows, replace);
    QCOMPARE(w.outcome, WriteOutcome::Refused);
    QVERIFY2(w.message.startsWith(message), qPrintable(w.message));
    // Holds for replace as well: a refused load must not have emptied the tables. Names come
    // sorted, with OTHER ahead of OWNER.
    QCOMPARE(store->employeeNames(0, 10), (QStringList{QStringLiteral("OTHER"), kOwner}));
    QCOMPARE(store->historyOf(kOwner), history);
    QCOMPARE(rowCount(*store, TableId::Salpers), 2);
}

// Written past the store, as another tool would: the tables themselves keep every
// personal and history row with its employee.
void StoreWriteTest::noDetailRowIsWithoutItsEmployeeWhoeverWrites() {
    auto store = freshStore();
    QVERIFY(store);
    QVERIFY(store->apply({inserted(row(TableId::Salary, kOwner)), inserted(row(TableId::Salpers, kOwner)),
                          inserted(row(TableId::Salhist, kOwner, {{"Date_History", QDate(2020, 1, 6)}}))})
                .ok());
    // Statements on this connection go straight to the tables, without the checks of apply() and
    // load().
    QSqlQuery q(store->database());
    const auto exec = [&](const QString& sql) { return q.exec(sql); };
    QVERIFY(!exec(QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\") VALUES ('NOBODY')")));
    QVERIFY(!exec(QStringLiteral("INSERT INTO \"SALPERS\" (\"NAME\") VALUES ('NOBODY')")));
    // An existing detail row cannot be moved to an unknown name either.
    QVERIFY(!exec(QStringLiteral("UPDATE \"SALHIST\" SET \"NAME\" = 'NOBODY'")));
    QCOMPARE(rowCount(*store, TableId::Salhist), 1);

    // No WHERE is needed, as there is one employee. The personal and history rows must take the
    // new name by themselves.
    QVERIFY(exec(QStringLiteral("UPDATE \"SALARY\" SET \"NAME\" = 'RENAMED'")));
    QCOMPARE(fieldOf(store->personalOf(QStringLiteral("RENAMED")), "NAME"), QVariant(QStringLiteral("RENAMED")));
    QCOMPARE(store->historyOf(QStringLiteral("RENAMED")).size(), std::size_t(1));

    // With the employee its details go too, although the statement names only SALARY.
    QVERIFY(exec(QStringLiteral("DELETE FROM \"SALARY\"")));
    QCOMPARE(rowCount(*store, TableId::Salpers), 0);
    QCOMPARE(rowCount(*store, TableId::Salhist), 0);
}

}  // namespace

// Runs the tests once for the given backend. The result is that of qExec: 0 if everything passed,
// otherwise the number of failures.
int runWriteTests(Backend backend, int argc, char** argv) {
    StoreWriteTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_write.moc"
