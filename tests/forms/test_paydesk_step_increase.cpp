/*
 * Drives the maintenance form through its menu bar and keyboard to check that a step increase is
 * an ordinary edit: seen at once in the form, absent from the store until Ctrl+S, and taken back
 * whole by one Ctrl+Z. Before a test or data row, init() builds a new fixture with Adams first and
 * Baker second; the test then loads a pay schedule if it needs one, opens the form and chooses the
 * command. Adams has no increase due and serves the refusals, while Baker has one due on the
 * fixture's day.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

using namespace salary;

// Edit > Apply step increase in the maintenance form, chosen and taken back as a user
// does it.
class TestPaydeskStepIncrease : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    testing::FormDriver user() const { return {*f}; }
    QString shown(const char* field) const { return user().field(field)->text(); }

    void chooseApplyStepIncrease() {
        auto* bar = f->form->window()->findChild<QMenuBar*>();
        QVERIFY(bar);
        QMenu* edit = nullptr;
        for (QAction* a : bar->actions())
            if (a->text().remove('&') == "Edit")
                edit = a->menu();
        QVERIFY(edit);
        // The menu is opened by a click on its title and the action is clicked at its place in the
        // open menu, so the wait for visibility has to come between the two.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
        QTRY_VERIFY(edit->isVisible());
        auto* apply = f->form->window()->findChild<QAction*>("applyStepIncreaseAction");
        QVERIFY(apply);
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(apply).center());
    }
    // Keys go to the widget that has the focus, or to the window when none has it, so Ctrl+Z and
    // Ctrl+S reach the form from wherever the last step left the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) const {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->form->window(), k, m);
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams", {{"PAY_GRADE", "GS"}, {"PAY_STEP", "03"}});
        // Due on the fixture's today, March 16, 1998.
        f->data.addEmployee("Baker", {{"PAY_GRADE", "GS"},
                                      {"PAY_STEP", "03"},
                                      {"DATE_this_step", QDate(1997, 3, 17)},
                                      {"DATE_NEXT_step", QDate(1998, 3, 16)}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PD#", "PD7"}, {"PerDay", 110.0}});
    }
    void cleanup() { f.reset(); }

    void theIncreaseIsAnEditUndoneBeforeItIsStored() {
        // Rates are in cents and the waiting time is in weeks: 5'000'000 is the 50000.0 expected
        // below, and 52 weeks are 364 days, which take 1998-03-16 to 1999-03-15.
        QVERIFY(f->data.store->replacePaySchedule({{"GS", 3, QDate(1990, 1, 1), 4'800'000, 52},
                                                   {"GS", 4, QDate(1990, 1, 1), 5'000'000, 52}})
                    .ok());
        f->open(forms::maintenanceVariant());
        user().click("Next_Record");
        QCOMPARE(f->form->cursor().value(model::TableId::Salary, "NAME"), QVariant("Baker"));

        chooseApplyStepIncrease();
        QTRY_COMPARE(shown("PAY_STEP"), QString("04"));
        QCOMPARE(f->form->cursor().value(model::TableId::Salary, "DATE_NEXT_step"), QVariant(QDate(1999, 3, 15)));
        QCOMPARE(f->form->cursor().historyCount(), 2);
        // The increase's row is dated after Baker's row of 1997-06-02, so it comes last in order;
        // its PD# is carried over from that earlier row.
        const int row = f->form->cursor().historyRowsInOrder().back();
        QCOMPARE(f->form->cursor().historyValue(row, "Date_History"), QVariant(QDate(1998, 3, 16)));
        QCOMPARE(f->form->cursor().historyValue(row, "Salary_History"), QVariant(50000.0));
        QCOMPARE(f->form->cursor().historyValue(row, "PD#"), QVariant("PD7"));
        QVERIFY(f->form->hasUnstoredChanges());
        QCOMPARE(f->data.store->employeeNamed("Baker")->value("PAY_STEP"), QVariant("03"));

        // Undone as one edit, then stored: the store is as it was.
        key(Qt::Key_Z);
        QTRY_COMPARE(shown("PAY_STEP"), QString("03"));
        key(Qt::Key_S);
        QCOMPARE(f->data.store->employeeNamed("Baker")->value("PAY_STEP"), QVariant("03"));
        QCOMPARE(f->data.store->historyOf("Baker").size(), std::size_t(1));

        // Applied again and stored.
        chooseApplyStepIncrease();
        QTRY_COMPARE(shown("PAY_STEP"), QString("04"));
        key(Qt::Key_S);
        const auto stored = f->data.store->employeeNamed("Baker");
        QCOMPARE(stored->value("PAY_STEP"), QVariant("04"));
        QCOMPARE(stored->value("DATE_this_step"), QVariant(QDate(1998, 3, 16)));
        const auto history = f->data.store->historyOf("Baker");
        QCOMPARE(history.size(), std::size_t(2));
        QCOMPARE(history.back().value("Salary_History"), QVariant(50000.0));
        QVERIFY(f->infos.isEmpty());
    }

    void withoutAScheduleOrAnIncreaseDueItSaysSo_data() {
        QTest::addColumn<bool>("schedule");
        QTest::addColumn<QString>("said");
        QTest::newRow("no schedule") << false << "Apply step increase: The store has no pay schedule.";
        QTest::newRow("nothing due") << true << "Apply step increase: No step increase is due by 1998-03-16.";
    }
    void withoutAScheduleOrAnIncreaseDueItSaysSo() {
        QFETCH(bool, schedule);
        QFETCH(QString, said);
        if (schedule)
            QVERIFY(f->data.store->replacePaySchedule({{"GS", 4, QDate(1990, 1, 1), 5'000'000, 52}}).ok());
        // The form is left on Adams, who is given neither a DATE_NEXT_step nor history; that is
        // why the step must still be 03 and the history count 0 at the end.
        f->open(forms::maintenanceVariant());
        chooseApplyStepIncrease();
        QTRY_COMPARE(f->infos.size(), 1);
        QVERIFY2(f->infos.first().startsWith(said), qPrintable(f->infos.first()));
        QCOMPARE(shown("PAY_STEP"), QString("03"));
        QCOMPARE(f->form->cursor().historyCount(), 0);
    }
};

QTEST_MAIN(TestPaydeskStepIncrease)
#include "test_paydesk_step_increase.moc"
