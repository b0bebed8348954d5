/*
 * Opens a RecordCursor on a small store built anew for each test and compares what the cursor
 * shows with what the store holds. The fixture enters its rows out of order, so the expected
 * positions can only come from sorting. A value can be set only between Edit() and EndEdit(), and
 * it stays in the cursor until the record is left, post() is called or edit mode ends. The last
 * tests cover writes that are turned down, after which the cursor must still hold what was typed.
 */
#include "host/record_cursor.h"
#include "support/employee_tables.h"
#include "support/test_store.h"

#include <QtTest>

using namespace salary;
using model::TableId;
using host::RecordAction;
using host::RecordCursor;

class TestRecordCursor : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

private slots:
    void init() {
        data = std::make_unique<testing::TestStore>();
        // Entered out of NAME order; the cursor shows them in byte order of NAME.
        data->addEmployee("Carter, Ann", {{"POSITION", "Clerk"}});
        data->addEmployee("Abbot, Ben");
        data->addEmployee("Baker, Cy");
        // Only Baker gets detail rows, so record 1 shows an employee without any and record 2 one
        // with both kinds.
        data->addPersonal("Baker, Cy", {{"SSN", "000-00-0003"}});
        // History rows entered out of date order.
        data->addHistory("Baker, Cy", QDate(1998, 1, 11), {{"PerDay", 120.0}});
        data->addHistory("Baker, Cy", QDate(1997, 6, 2), {{"PerDay", 110.0}});
    }

    void recordNumbersFollowNameOrder() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        QCOMPARE(c.nRecords(), qint64(3));
        // Record numbers count from 1 and follow the sort: Carter was entered first and is number
        // 3.
        QCOMPARE(c.recordNumber(), qint64(1));
        QCOMPARE(c.value(TableId::Salary, "NAME").toString(), QString("Abbot, Ben"));
        c.action(RecordAction::DataNextRecord);
        QCOMPARE(c.recordNumber(), qint64(2));
        QCOMPARE(c.value(TableId::Salary, "NAME").toString(), QString("Baker, Cy"));
        c.action(RecordAction::DataEnd);
        QCOMPARE(c.recordNumber(), qint64(3));
        QCOMPARE(c.value(TableId::Salary, "NAME").toString(), QString("Carter, Ann"));
        c.action(RecordAction::DataNextRecord);  // past the end: stays
        QCOMPARE(c.recordNumber(), qint64(3));
        c.action(RecordAction::DataBegin);
        QCOMPARE(c.recordNumber(), qint64(1));
        c.moveToRecordNumber(2);
        QCOMPARE(c.value(TableId::Salary, "NAME").toString(), QString("Baker, Cy"));
    }

    void detailRowsFollowTheMaster() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        QVERIFY(c.value(TableId::Salpers, "SSN").isNull());  // no personal row: blank
        QCOMPARE(c.historyCount(), 0);
        c.action(RecordAction::DataNextRecord);
        QCOMPARE(c.value(TableId::Salpers, "SSN").toString(), QString("000-00-0003"));
        QCOMPARE(c.historyCount(), 2);
        // History rows are indexed from 0, oldest first, although the 1998 row was entered before
        // the 1997 one.
        QCOMPARE(c.historyValue(0, "Date_History").toDate(), QDate(1997, 6, 2));
        QCOMPARE(c.historyValue(1, "Date_History").toDate(), QDate(1998, 1, 11));
    }

    void noWriteOutsideEditMode() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        QString why;
        QVERIFY(!c.setValue(TableId::Salary, "POSITION", "Boss", &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(c.value(TableId::Salary, "POSITION").isNull());
        QVERIFY(!c.isDirty());
    }

    void storedWhenTheRowIsLeft() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        c.Edit();
        QVERIFY(c.setValue(TableId::Salary, "POSITION", "Boss"));
        QVERIFY(c.setValue(TableId::Salpers, "EOD", QDate(1990, 6, 15)));  // creates the personal row
        // Read from the store rather than the cursor: both values are still pending here, and
        // leaving the record is what writes them.
        QVERIFY(!data->store->employeeNamed("Abbot, Ben")->value("POSITION").isValid());
        QVERIFY(c.action(RecordAction::DataNextRecord).ok());
        QCOMPARE(data->store->employeeNamed("Abbot, Ben")->value("POSITION").toString(), QString("Boss"));
        QCOMPARE(data->store->personalOf("Abbot, Ben")->value("EOD").toDate(), QDate(1990, 6, 15));
    }

    void storedWhenEditModeEnds() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        c.action(RecordAction::DataNextRecord);
        c.Edit();
        // A Salhist value goes to the current history row, so the row is chosen before the value
        // is set. Index 1 is the 1998 row, and rows[1] below counts on the store giving the same
        // date order.
        QVERIFY(c.moveToHistory(1));
        QVERIFY(c.setValue(TableId::Salhist, "Total_Paid", 5520.0));
        QVERIFY(c.setValue(TableId::Salary, "TotalPay", 14050.0));
        QVERIFY(c.EndEdit().ok());
        QVERIFY(!c.isedit());
        const auto rows = data->store->historyOf("Baker, Cy");
        QCOMPARE(rows[1].value("Total_Paid").toDouble(), 5520.0);
        QCOMPARE(data->store->employeeNamed("Baker, Cy")->value("TotalPay").toDouble(), 14050.0);
        QCOMPARE(c.historyIndex(), 1);  // still on the row it wrote
    }

    void historyReorderedByDateOnceStored() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        c.action(RecordAction::DataNextRecord);
        c.Edit();
        // The 1998 row becomes the earliest, so posting moves it from index 1 to 0. Its PerDay of
        // 120 shows that the whole row moved, not just the date.
        QVERIFY(c.setHistoryValue(1, "Date_History", QDate(1996, 1, 1)));
        QVERIFY(c.post().ok());
        QCOMPARE(c.historyValue(0, "Date_History").toDate(), QDate(1996, 1, 1));
        QCOMPARE(c.historyValue(0, "PerDay").toDouble(), 120.0);
    }

    void valueTheFieldRefusesIsNotTaken() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        c.Edit();
        QString why;
        QVERIFY(!c.setValue(TableId::Salary, "PAY_GRADE", "ABC", &why));
        // The caller names the field: the column's name is no word of the user's.
        QCOMPARE(why, QString("holds at most 2 characters; the value has 3."));
        QVERIFY(!c.isDirty());
    }

    void refusedRecordStaysInEditWithWhatWasTyped() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        c.Edit();
        // A name already taken is accepted as a field value; the clash comes out only when leaving
        // the record tries to store it, and the move is then cancelled.
        QVERIFY(c.setValue(TableId::Salary, "NAME", "Baker, Cy"));  // another employee's name
        const auto r = c.action(RecordAction::DataNextRecord);
        QCOMPARE(r.outcome, host::PostResult::Outcome::Refused);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(c.recordNumber(), qint64(1));
        QCOMPARE(c.value(TableId::Salary, "NAME").toString(), QString("Baker, Cy"));
        QVERIFY(c.isedit() && c.isDirty());
        QVERIFY(data->store->employeeNamed("Abbot, Ben").has_value());
    }

    void changeByAnotherProgramIsNeverOverwritten() {
        RecordCursor c(*data->store, testing::employeeTables());
        c.open();
        c.Edit();
        QVERIFY(c.setValue(TableId::Salary, "POSITION", "Mine"));
        auto other = data->open();
        auto row = *other->employeeNamed("Abbot, Ben");
        auto changed = row;
        changed.setValue("POSITION", "Theirs");
        QVERIFY(other->apply({{model::RowChange::Kind::Update, row, changed}}).ok());

        // The cursor read Abbot before the other store changed the row, so the row it expects to
        // replace is no longer the stored one. Both versions survive: "Mine" in the cursor,
        // "Theirs" in the store.
        const auto r = c.EndEdit();
        QCOMPARE(r.outcome, host::PostResult::Outcome::Conflict);
        QCOMPARE(c.value(TableId::Salary, "POSITION").toString(), QString("Mine"));
        QCOMPARE(data->store->employeeNamed("Abbot, Ben")->value("POSITION").toString(), QString("Theirs"));
    }
};

QTEST_GUILESS_MAIN(TestRecordCursor)
#include "test_record_cursor.moc"
