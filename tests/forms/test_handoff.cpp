/*
 * Follows the click on Modify from the viewing form to the maintenance form and back. The click
 * needs the right to modify, puts the current record number into TheLibrary, hides the viewing
 * form while the other is open and shows fresh values when it returns. MAIN MENU is checked to
 * close the viewing form. Each test builds its own fixture, since the rights, the stored rows or
 * the path to the forms differ.
 */
#include "support/form_fixture.h"

#include <QTimer>
#include <QtTest>

using namespace salary;

// Modify and MAIN MENU of the viewing form.
class TestHandoff : public QObject {
    Q_OBJECT

    static void addEmployees(testing::TestStore& data) {
        for (const char* name : {"Adams", "Baker", "Clark", "Davis", "Evans", "Frank"})
            data.addEmployee(name);
    }
    static QWidget* modifyButton(testing::FormFixture& f) { return f.widget("Modify_Button"); }

private slots:
    void withoutTheRightNothingHappens() {
        testing::FormFixture f;
        addEmployees(f.data);
        QString error;
        QVERIFY(f.data.store->grant("boss", &error));  // the last holder cannot give the right up
        QVERIFY(f.data.store->revoke(model::Store::currentOsUser(), &error));
        auto& form = f.open();
        // Emptied first, so a value found after the click could only have come from the click.
        f.form->TheLibrary.setVar(QVariant());
        QTest::mouseClick(modifyButton(f), Qt::LeftButton);
        QVERIFY(form.window()->isVisible());
        QVERIFY(!form.TheLibrary.var().isValid());
        QVERIFY(!form.inputVar.isValid());
        QCOMPARE(f.formHost.openForms().size(), std::size_t(0));
        // A refused click must not leave a busy pointer behind.
        QCOMPARE(host::services().mouseShape(), host::MouseShape::Arrow);
    }

    void withTheRightTheMaintenanceFormOpensWhileTheViewingFormWaitsHidden() {
        testing::FormFixture f;
        addEmployees(f.data);
        auto& form = f.open();
        // Four steps from record 1 lead to record 5, Evans.
        for (int i = 0; i < 4; ++i)
            form.PushButton("Next_Record");
        QCOMPARE(form.value("Record_Number").toInt(), 5);

        bool checked = false;
        // Queued before the click, because the click does not return until the maintenance form is
        // closed. The lambda runs in the event loop in between, while both forms exist.
        QTimer::singleShot(0, this, [&] {
            const auto open = f.formHost.openForms();
            QCOMPARE(open.size(), std::size_t(1));
            host::Form* paydesk = open.front();
            QCOMPARE(paydesk->formName(), QString("PAYDESK"));
            QVERIFY(paydesk->window()->isVisible());
            QVERIFY(!form.window()->isVisible());
            QCOMPARE(form.TheLibrary.var().toInt(), 5);
            QVERIFY(paydesk->isedit());
            // It opens where the host opens a form, not on the record handed over.
            QCOMPARE(paydesk->value("Record_Number").toInt(), 1);
            // What is stored meanwhile is what the viewing form shows when it comes back.
            auto evans = *f.data.store->employeeNamed("Evans");
            // The update takes the row as it was and the row as it shall be, so the first copy
            // stays unchanged.
            auto moved = evans;
            moved.setValue("POSITION", "Supervisor");
            QVERIFY(f.data.store->apply({{model::RowChange::Kind::Update, evans, moved}}).ok());
            // Set after the comparisons above, so it tells the test that the lambda ran and got
            // through them.
            checked = true;
            // Closing this form lets the click return and the viewing form come back.
            paydesk->window()->close();
        });
        QTest::mouseClick(modifyButton(f), Qt::LeftButton);
        QVERIFY(checked);
        QVERIFY(form.window()->isVisible());
        QCOMPARE(form.value("Record_Number").toInt(), 5);
        QCOMPARE(form.value("Employee_name").toString(), QString("Evans"));
        QCOMPARE(form.value("POSITION").toString(), QString("Supervisor"));
    }

    void missingMaintenanceModuleLeavesTheViewingFormAsItWas() {
        // An empty folder given as the place of the forms, so there is no maintenance form to
        // open. Declared before the fixture, it outlives it.
        QTemporaryDir noForms;
        testing::FormFixture f(noForms.path());
        addEmployees(f.data);
        auto& form = f.open();
        form.PushButton("Last_Record");
        QTest::mouseClick(modifyButton(f), Qt::LeftButton);
        QVERIFY(form.window()->isVisible());
        QCOMPARE(form.TheLibrary.var().toInt(), 6);  // handed over all the same
        QCOMPARE(f.formHost.openForms().size(), std::size_t(0));
    }

    void mainMenuClosesTheViewingFormWhateverPanelIsShown() {
        testing::FormFixture f;
        addEmployees(f.data);
        auto& form = f.open();
        // Another panel is brought to the front first, so the button is tried away from the
        // opening panel.
        QTest::mouseClick(f.widget("Personal_Tab"), Qt::LeftButton, {}, QPoint(5, 5));
        QWidget* mainMenu = f.buttonCaptioned("MAIN MENU");
        QVERIFY(mainMenu);
        QTest::mouseClick(mainMenu, Qt::LeftButton);
        QVERIFY(form.isClosed());
        QVERIFY(!form.window()->isVisible());
    }
};

QTEST_MAIN(TestHandoff)
#include "test_handoff.moc"
