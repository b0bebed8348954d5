/*
 * Drives undo and redo through the keyboard and the Undo button, and checks which change is taken
 * back at each step. Baker is set up with known values in the fields, the total and the history,
 * so each undo has an exact value to return to. Field edits, the computation started by Save and
 * an award's effect on the total are undone in the form before anything is stored. The last test
 * stores first, and there the undo must reach the store as well.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "host/formats.h"
#include "support/form_driver.h"

#include <QtTest>

using namespace salary;

// Undo takes back one change at a time: a field edit while the record is not stored,
// a computation as one step, then the stored changes; redo puts edits back.
class TestUndoRedo : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

    void press(const char* field, Qt::Key key, Qt::KeyboardModifiers mods) const {
        QTest::keyClick(user->field(field), key, mods);
    }
    // The field named here just receives the key. What is undone is the latest change in the
    // record, which may belong to another field.
    void undo(const char* field) const { press(field, Qt::Key_Z, Qt::ControlModifier); }
    QString text(const char* field) const { return user->field(field)->text(); }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"POSITION", "Clerk"}, {"PAY_GRADE", "05"}, {"Net_Pay2", 3.0},
                                      {"Start_Date", QDate(1998, 1, 11)}, {"TotalPay", 2000.0}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory("Baker", QDate(1998, 2, 2), {{"Award_Amount", 400.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        f->open(forms::maintenanceVariant());
        user->click("Next_Record");
    }
    void cleanup() {
        // The driver works on the fixture, so it goes before the fixture does.
        user.reset();
        f.reset();
    }

    void oneFieldEditAtATimeThenRedo() {
        user->typeInto("POSITION", "Payroll");
        user->typeInto("PAY_GRADE", "07");
        undo("PAY_GRADE");  // typed, not yet taken: that is the last change
        QCOMPARE(text("PAY_GRADE"), QString("05"));
        QCOMPARE(text("POSITION"), QString("Payroll"));
        // The key goes to PAY_GRADE, which has nothing left to undo, so the earlier change to
        // POSITION is taken back.
        undo("PAY_GRADE");
        QCOMPARE(text("POSITION"), QString("Clerk"));
        // The same two edits in the opposite order, to show that undo goes by the order of the
        // changes and not by the place of the fields.
        user->typeInto("PAY_GRADE", "07");
        user->typeInto("POSITION", "Payroll");  // taken when the field is left
        user->click("PAY_GRADE");
        undo("PAY_GRADE");
        QCOMPARE(text("POSITION"), QString("Clerk"));
        QCOMPARE(text("PAY_GRADE"), QString("07"));
        undo("PAY_GRADE");
        QCOMPARE(text("PAY_GRADE"), QString("05"));
        // Redo runs forward through the undone edits: PAY_GRADE was changed first, so 07 returns
        // first, then Payroll. Ctrl+Shift+Z and Ctrl+Y work on the same sequence.
        press("PAY_GRADE", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text("PAY_GRADE"), QString("07"));
        press("POSITION", Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text("POSITION"), QString("Payroll"));
        QVERIFY(f->infos.isEmpty());
        // All the steps above stayed in the form, so the store still has the value from init.
        QVERIFY(f->data.store->employeeNamed("Baker")->value("POSITION") == "Clerk");
    }

    void theUndoButtonTakesBackOnlyTheLastChange() {
        user->typeInto("POSITION", "Payroll");
        user->typeInto("PAY_GRADE", "07");
        // Set before the click, because the question is asked and answered while the click is
        // being handled.
        f->answerYes = true;
        user->click("Cancel");
        QCOMPARE(f->questions, QStringList({"Undo: Do you really want to undo your last change?"}));
        QCOMPARE(text("PAY_GRADE"), QString("05"));
        QCOMPARE(text("POSITION"), QString("Payroll"));
    }

    void doneIsOneStep() {
        user->clickTab("Salary_tab");
        user->typeInto("Net_Pay2", "10");
        user->click("Save");
        const QString computed = user->field("TotalPay")->text();
        // Makes sure the computation really changed the total; if it had stayed at 2000.0, the
        // undo below would prove nothing.
        QVERIFY(computed != host::formatValue(host::DisplayFormat::WindowsCurrency, 2000.0));
        undo("Net_Pay2");
        QCOMPARE(user->field("TotalPay")->text(), host::formatValue(host::DisplayFormat::WindowsCurrency, 2000.0));
        // The typed 10 was a change of its own before Save, so undoing the computation leaves it
        // in place, now shown with two decimals.
        QCOMPARE(text("Net_Pay2"), QString("10.00"));
        press("Net_Pay2", Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(user->field("TotalPay")->text(), computed);
    }

    void anAwardsAdjustmentOfTotalPayGoesWithTheAward() {
        user->clickTab("Salary_tab");
        user->typeCell(1, "Award Amount", "500");
        user->clickCell(0, user->column("PerDay"));  // leaving the award adjusts TotalPay
        const QVariant adjusted = f->form->value("TotalPay");
        QVERIFY(adjusted != QVariant(2000.0));
        // One key press must restore two values: the award from 500 to 400 and the total to
        // 2000.0. If the adjustment were a separate step, the award would still be 500 here.
        QTest::keyClick(user->history(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->form->value("TotalPay"), QVariant(2000.0));
        QCOMPARE(f->form->cursor().historyValue(1, "Award_Amount"), QVariant(400.0));
    }

    void onceStoredUndoTakesBackTheStoredChange() {
        user->typeInto("POSITION", "Payroll");
        press("POSITION", Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f->data.store->employeeNamed("Baker")->value("POSITION"), QVariant("Payroll"));
        // The edit is no longer pending after Ctrl+S, so undo writes the old value back to the
        // store, and the form must then show Clerk too.
        undo("POSITION");
        QCOMPARE(f->data.store->employeeNamed("Baker")->value("POSITION"), QVariant("Clerk"));
        QCOMPARE(text("POSITION"), QString("Clerk"));
    }
};

QTEST_MAIN(TestUndoRedo)
#include "test_undo_redo.moc"
