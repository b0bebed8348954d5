/*
 * Runs a record cursor against a small store and checks each change twice, in what the cursor
 * shows and in what the store holds. Each test starts in edit mode on Baker, who has one history
 * row, with Adams before him. Edits stay in the cursor until they are posted or the row is left,
 * and undo works back from there.
 */
#include "host/record_cursor.h"
#include "support/employee_tables.h"
#include "support/test_store.h"

#include <QtTest>

using namespace salary;
using model::TableId;
using host::RecordAction;
using host::RecordCursor;

// The host's insert, delete and undo, on the cursor they act on.
class TestRecordEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    // Works on *data->store, so cleanup() resets it before the data.
    std::unique_ptr<RecordCursor> c;

    // Asks the store and not the cursor, so a history row that is not yet stored does not count.
    std::size_t storedHistory() const { return data->store->historyOf("Baker").size(); }

private slots:
    void init() {
        data = std::make_unique<testing::TestStore>();
        data->addEmployee("Adams");
        data->addEmployee("Baker");
        data->addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        c = std::make_unique<RecordCursor>(*data->store, testing::employeeTables());
        c->open();
        // Baker sorts after Adams, so the last record is his.
        c->action(RecordAction::DataEnd);
        c->Edit();
    }
    void cleanup() {
        c.reset();
        data.reset();
    }

    void nothingChangesOutsideEditMode() {
        // Once edit mode has ended, each of the three calls must report failure and leave both
        // employees in place.
        QVERIFY(c->EndEdit().ok());
        QVERIFY(!c->insertRecord().ok());
        QVERIFY(!c->deleteRecord().ok());
        QVERIFY(!c->insertHistoryRow().ok());
        QCOMPARE(data->store->employeeCount(), qint64(2));
    }

    void newHistoryRowTakesTheEmployeesNameAndIsStoredWhenLeft() {
        QVERIFY(c->insertHistoryRow().ok());
        QCOMPARE(c->historyCount(), 2);
        // The index counts from 0, so 1 is the new row, placed after the existing one and made
        // current.
        QCOMPARE(c->historyIndex(), 1);
        QCOMPARE(c->value(TableId::Salhist, "NAME").toString(), QString("Baker"));
        QVERIFY(c->setValue(TableId::Salhist, "Date_History", QDate(1998, 1, 11)));
        // Moving to the first employee leaves the new row, which stores it without a post().
        QVERIFY(c->action(RecordAction::DataBegin).ok());
        QCOMPARE(storedHistory(), std::size_t(2));
    }

    void newRowsLeftBlankAreDropped() {
        // The name filled in from the employee does not count as input: a row with nothing else in
        // it is still blank.
        QVERIFY(c->insertHistoryRow().ok());
        QVERIFY(c->action(RecordAction::DataBegin).ok());
        QCOMPARE(storedHistory(), std::size_t(1));
        // The cursor is on Adams here, so the record after the dropped blank one is Baker.
        QVERIFY(c->insertRecord().ok());
        QVERIFY(c->action(RecordAction::DataNextRecord).ok());
        QCOMPARE(data->store->employeeCount(), qint64(2));
        QCOMPARE(c->value(TableId::Salary, "NAME").toString(), QString("Baker"));  // next from where it was inserted
    }

    void deletedHistoryRowIsGoneAtOnceAndComesBackOnUndo() {
        QVERIFY(c->deleteHistoryRow().ok());
        QCOMPARE(c->historyCount(), 0);
        QCOMPARE(storedHistory(), std::size_t(0));
        QVERIFY(c->undo().ok());
        QCOMPARE(storedHistory(), std::size_t(1));
        QCOMPARE(c->historyCount(), 1);
        QCOMPARE(c->historyValue(0, "PerDay").toDouble(), 110.0);
    }

    void undoTakesBackUnstoredEditsFirstThenTheLastStoredChange() {
        // Gives undo two levels: "Clerk" is stored and "Boss" is not. The first undo returns to
        // "Clerk", the second to the null that was there before.
        QVERIFY(c->setValue(TableId::Salary, "POSITION", "Clerk"));
        QVERIFY(c->post().ok());
        QVERIFY(c->setValue(TableId::Salary, "POSITION", "Boss"));
        QVERIFY(c->undo().ok());  // the unstored edit
        QCOMPARE(c->value(TableId::Salary, "POSITION").toString(), QString("Clerk"));
        QVERIFY(c->undo().ok());  // the stored change
        QVERIFY(c->value(TableId::Salary, "POSITION").isNull());
        QVERIFY(data->store->employeeNamed("Baker")->value("POSITION").isNull());
    }

    void undoOfARenameBringsTheOldNameBackWithTheDetailRows() {
        // The rename and the remark go out in one post(), so a single undo() must take back both
        // and return the history row from Baxter to Baker.
        QVERIFY(c->setValue(TableId::Salary, "NAME", "Baxter"));
        QVERIFY(c->setValue(TableId::Salhist, "Remarks", "raise"));
        QVERIFY(c->post().ok());
        QCOMPARE(data->store->historyOf("Baxter").size(), std::size_t(1));
        QVERIFY(c->undo().ok());
        QCOMPARE(c->value(TableId::Salary, "NAME").toString(), QString("Baker"));
        const auto rows = data->store->historyOf("Baker");
        QCOMPARE(rows.size(), std::size_t(1));
        QVERIFY(rows[0].value("Remarks").isNull());
    }
};

QTEST_GUILESS_MAIN(TestRecordEditing)
#include "test_record_editing.moc"
