/*
 * Follows a change from the form to the store. Each test starts on Baker, the second of two
 * employees, types through the form driver, and compares what the form shows with what the store
 * returns. Typing or computing must raise the unstored mark while the store keeps its old value;
 * Ctrl+S must write the value and clear the mark, unless the store refuses. Messages to the user
 * are collected in the fixture's infos list, so an empty list means that storing was silent.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "host/form_status_bar.h"
#include "support/form_driver.h"

#include <QtTest>

using namespace salary;

// Ctrl+S stores the record shown at once; until then the title and the status line
// say that it has changes not stored.
class TestStoreRecord : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

    // True needs both signs. If just one of them shows, the result is false and a warning goes to
    // the test log.
    bool showsUnstored() const {
        const bool title = f->form->window()->windowTitle().endsWith(" *");
        const bool status = f->form->statusBar()->showsUnstored();
        if (title != status)
            qWarning("the title and the status line disagree");
        return title && status;
    }
    // Reads the store and not the form. The result of the lookup is used unchecked, so an employee
    // named Baker must still be stored.
    QVariant stored(const char* field) const { return f->data.store->employeeNamed("Baker")->value(field); }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"POSITION", "Clerk"}, {"Net_Pay2", 3.0}});
        f->data.addHistory("Baker", QDate(1998, 1, 11), {{"PerDay", 120.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        f->open(forms::maintenanceVariant());
        user->click("Next_Record");
    }
    void cleanup() {
        // The driver is built on the fixture, so it is released first.
        user.reset();
        f.reset();
    }

    void typingMarksTheRecordAndCtrlSStoresIt() {
        QVERIFY(!showsUnstored());
        QCOMPARE(f->form->window()->windowTitle(), QString("Salary Maintance (VOR)"));
        user->typeInto("POSITION", "Payroll");
        QVERIFY(showsUnstored());
        // The key goes to the field while it is still being edited, so storing has to take the
        // typed text first; the user need not leave the field.
        QTest::keyClick(user->field("POSITION"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored("POSITION"), QVariant("Payroll"));
        QVERIFY(!showsUnstored());
        QCOMPARE(f->form->value("Employee_name"), QVariant("Baker"));
        QCOMPARE(user->field("POSITION")->text(), QString("Payroll"));
        QVERIFY(f->infos.isEmpty());
    }

    void aHistoryCellTypedMarksTheRecord() {
        user->clickTab("Salary_tab");
        user->typeCell(0, "PerDay", "130");
        QVERIFY(showsUnstored());
        // The key is sent to the editor open in the cell, so the unfinished 130 must be taken into
        // the row before the record is written.
        QTest::keyClick(user->openCell(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f->data.store->historyOf("Baker").front().value("PerDay"), QVariant(130.0));
        QVERIFY(!showsUnstored());
    }

    // DONE computes what the panel shows and leaves storing to the user.
    void doneComputesWithoutStoring() {
        user->clickTab("Salary_tab");
        user->typeInto("Net_Pay2", "10");
        user->click("Save");
        QVERIFY(showsUnstored());
        // The form now has 10 and a computed total, while the store still has the 3.0 from init
        // and no total at all.
        QCOMPARE(stored("Net_Pay2"), QVariant(3.0));
        QVERIFY(stored("TotalPay").isNull());
        QTest::keyClick(user->field("Net_Pay2"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored("Net_Pay2"), QVariant(10.0));
        QVERIFY(!stored("TotalPay").isNull());
        QVERIFY(!showsUnstored());
    }

    void aRefusedStoreKeepsTheMarkAndSaysWhy() {
        user->typeInto("Employee_name", "Adams");
        QTest::keyClick(user->field("Employee_name"), Qt::Key_S, Qt::ControlModifier);
        // Baker was renamed to a name already in use. The store refuses the whole record, so the
        // mark stays and Baker is still found under the old name.
        QCOMPARE(f->infos, QStringList({"Record not stored: An employee named Adams already exists."}));
        QVERIFY(showsUnstored());
        QVERIFY(f->data.store->employeeNamed("Baker"));
    }
};

QTEST_MAIN(TestStoreRecord)
#include "test_store_record.moc"
