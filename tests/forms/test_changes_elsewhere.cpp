/*
 * Changes an employee through a second store while a form shows the same record, and checks when
 * and how the form takes notice. Each test opens the form on Baker, lets the other desktop store a
 * value, and then waits for the refresh, activates the window or starts a calculation. The refresh
 * interval decides which of these can bring the change, so each test picks its own.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "host/form_status_bar.h"
#include "support/conflict_answer.h"
#include "support/form_driver.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

using namespace salary;

// What another desktop stores reaches a form without the user asking: at once when
// the record shown has no unstored changes, as a mark when it has.
class TestChangesElsewhere : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    // The driver is built on the fixture and must go before it, which cleanup() does.
    std::unique_ptr<testing::FormDriver> user;
    std::unique_ptr<model::Store> otherDesktop;
    int asked = 0;

    // The row is read through the other desktop's own store just before the update, so the old
    // state passed along is the current one and the update itself meets no conflict.
    void otherDesktopStores(const char* field, const QVariant& value) {
        const auto row = *otherDesktop->employeeNamed("Baker");
        auto changed = row;
        changed.setValue(field, value);
        QVERIFY(otherDesktop->apply({{model::RowChange::Kind::Update, row, changed}}).ok());
    }
    void answerConflictWith(const QString& choice) {
        // Has to be called before the click that raises the question. The counter shows afterwards
        // that it was asked, and how often.
        testing::answerConflict(this, choice, [this](QDialog&) { ++asked; });
    }
    forms::SalaryForm& open(const forms::FormVariant& variant, int refreshMs) {
        auto& form = f->open(variant);
        form.setRefreshInterval(refreshMs);
        // The form opens on Adams, so one step forward brings Baker, the employee the other
        // desktop changes.
        user->click("Next_Record");
        user->clickTab("Salary_tab");
        return form;
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"POSITION", "Clerk"}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0},
                                      {"Start_Date", QDate(1998, 1, 11)}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        otherDesktop = f->data.open();
        asked = 0;
    }
    void cleanup() {
        otherDesktop.reset();
        user.reset();
        f.reset();
    }

    void aRecordWithoutChangesIsReadAgainWithinTheInterval() {
        open(forms::viewingVariant(), 100);
        QCOMPARE(user->field("Net_Pay1")->text(), QString("2.00"));
        otherDesktopStores("Net_Pay1", 4.5);
        QTRY_COMPARE_WITH_TIMEOUT(user->field("Net_Pay1")->text(), QString("4.50"), 2000);
        QVERIFY(f->infos.isEmpty());
    }

    void activatingTheWindowLooksAtOnce() {
        // With an hour between refreshes the timer cannot fire during the test, so the new value
        // can come through activation alone.
        auto& form = open(forms::viewingVariant(), 3600 * 1000);
        QWidget elsewhere;
        elsewhere.show();
        // Another window has to be active first, or activating the form's window would change
        // nothing.
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        otherDesktopStores("Net_Pay1", 4.5);
        form.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.window()));
        // There is no waiting here: the record must have been read by the time the window is
        // active.
        QCOMPARE(user->field("Net_Pay1")->text(), QString("4.50"));
    }

    // Total Paid computes only on the record as stored now: the user settles first.
    void unstoredChangesAreMarkedAndNoCalculationRunsOnThem() {
        auto& form = open(forms::maintenanceVariant(), 100);
        user->typeInto("Net_Pay2", "10");
        user->clickTab("Summary_Tab");  // the typed value is taken
        user->clickTab("Salary_tab");
        otherDesktopStores("Net_Pay1", 4.5);
        QTRY_VERIFY_WITH_TIMEOUT(form.changedElsewhere(), 2000);
        QVERIFY(form.statusBar()->showsChangedElsewhere());
        QCOMPARE(user->field("Net_Pay2")->text(), QString("10.00"));  // nothing typed is lost
        QCOMPARE(user->field("Net_Pay1")->text(), QString("2.00"));
        answerConflictWith("Store mine over theirs");
        user->click("Total Paid");
        QCOMPARE(asked, 1);
        QVERIFY(!form.changedElsewhere());
        // Storing mine over theirs settles the field typed here and does not put back the old 2.00
        // in Net_Pay1. Both changes survive, 4.50 from the other desktop and 10.00 from this one.
        QCOMPARE(user->field("Net_Pay1")->text(), QString("4.50"));
        QCOMPARE(f->data.store->employeeNamed("Baker")->value("Net_Pay2"), QVariant(10.0));
        // Baker starts without a TotalPay, so a value here proves that the calculation ran after
        // the question was settled.
        QVERIFY(!form.value("TotalPay").isNull());  // computed, on both values as stored
        QVERIFY(f->infos.isEmpty());
    }
};

QTEST_MAIN(TestChangesElsewhere)
#include "test_changes_elsewhere.moc"
