/*
 * Drives the maintenance form through its buttons, tabs and fields and checks both what it shows
 * and what reaches the store. The fixture holds two employees: Adams, shown on opening, has a bare
 * record, and Baker, one Next_Record further, has personal data and two history rows. Edits and
 * computed results wait in the current record until it is left, saved or closed, so many tests
 * move to another record before they look at the store. Questions and messages are collected by
 * the fixture, and answerYes has to be set before the press that asks.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_fixture.h"

#include <QLineEdit>
#include <QtTest>

using namespace salary;

// The maintenance form: edit mode from its opening, its button bar, and the host's
// record editing its commands reach.
class TestPaydesk : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    // The form belongs to the fixture, so the reference is good only until the fixture is reset or
    // another form takes its place.
    forms::SalaryForm& open() { return f->open(forms::maintenanceVariant()); }
    QLineEdit* field(const char* name) const { return f->widget<QLineEdit>(name); }
    void press(const char* button) { QTest::mouseClick(f->widget(button), Qt::LeftButton); }
    // The old text is selected so that the first key replaces it. An empty text sends no keys and
    // leaves the field as it was.
    void type(const char* name, const QString& text) {
        f->form->moveto(name);
        field(name)->selectAll();
        QTest::keyClicks(field(name), text);
    }
    // Reads the form's value, which can be compared apart from the text in the field.
    QString nameShown() const { return f->form->value("Employee_name").toString(); }

private slots:
    // Adams is left without personal and history rows on purpose: tests use him for the cases
    // where there is nothing to compute from. Baker's rates and dates are the input of the amounts
    // expected further down.
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        f->data.addPersonal("Baker", {{"SSN", "000-00-0002"}, {"EOD", QDate(1990, 6, 15)}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory("Baker", QDate(1998, 1, 11), {{"PerDay", 120.0}});
    }
    void cleanup() { f.reset(); }

    // Checks the state before any input: edit mode is on without a button having been pressed, the
    // focus is in the name, and F9 does not end the editing.
    void opensInEditModeWithItsOwnButtonBar() {
        auto& form = open();
        QVERIFY(form.isedit());
        // Arriving in the name computes WorkYearCalc, not stored yet: the title says so.
        QCOMPARE(form.window()->windowTitle(), QString("Salary Maintance (VOR) *"));
        QCOMPARE(form.window()->height(), host::twipsToPixels(6540));
        for (const char* b : {"Save", "Cancel", "INSERT", "DELETE"})
            QVERIFY2(form.object(b), b);
        QVERIFY(!form.object("Modify_Button"));
        // Several objects may share one name, so objects returns them all where object is enough
        // for a single one.
        QCOMPARE(form.objects("Cancel_Text").size(), 3);
        QCOMPARE(f->focusName(), QString("Employee_name"));
        QTest::keyClick(field("Employee_name"), Qt::Key_F9);
        QVERIFY(form.isedit());
    }

    // The arrival's work-year fraction marks the record only when it differs from the
    // stored one.
    void arrivalMarksTheRecordOnlyWhenTheWorkYearDiffers() {
        open();
        QCOMPARE(f->form->window()->windowTitle(), QString("Salary Maintance (VOR) *"));
        // Ctrl+S stores the computed fraction without leaving the record, and the star goes from
        // the title.
        QTest::keyClick(field("Employee_name"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f->form->window()->windowTitle(), QString("Salary Maintance (VOR)"));
        f->owned.reset();
        // The second opening works on the same store. The fraction computed on arrival now equals
        // the stored one, so the record stays unmarked.
        open();
        QCOMPARE(f->form->window()->windowTitle(), QString("Salary Maintance (VOR)"));
        QVERIFY(!f->form->cursor().isDirty());
    }

    void typingRightAfterOpeningChangesTheRecord() {
        auto& form = open();
        form.PushButton("Next_Record");
        QTest::mouseClick(f->widget("Personal_Tab"), Qt::LeftButton, {}, QPoint(5, 5));
        type("SSN", "000-00-0099");
        // Moving to another record is what stores the edit; the next line reads the store, not the
        // form.
        form.PushButton("First_Record");
        QCOMPARE(f->data.store->personalOf("Baker")->value("SSN").toString(), QString("000-00-0099"));
        QVERIFY(form.isedit());
    }

    void undoAsksFirstAndTakesBackTheLastChange() {
        auto& form = open();
        type("Employee_name", "Abrams");
        // With the answer No the question is still recorded, but the typed name has to stay in the
        // field.
        f->answerYes = false;
        press("Cancel");
        QCOMPARE(f->questions, QStringList({"Undo: Do you really want to undo your last change?"}));
        QCOMPARE(field("Employee_name")->text(), QString("Abrams"));
        f->answerYes = true;
        press("Cancel");
        QCOMPARE(field("Employee_name")->text(), QString("Adams"));
        QCOMPARE(form.value("Employee_name").toString(), QString("Adams"));
        // The new name was never stored, since the record was not left, so the undo has only the
        // form to put right.
        QVERIFY(f->data.store->employeeNamed("Adams"));
    }

    void insertAnEmployeeThenDeleteAndUndoTheDelete() {
        auto& form = open();
        // The focus is in the name field, not in the history table, so INSERT starts a new
        // employee with a blank name.
        press("INSERT");
        QVERIFY(nameShown().isEmpty());
        type("Employee_name", "Zed");
        // Leaving the new record stores it, which brings the count from two to three.
        form.PushButton("First_Record");
        QVERIFY(f->data.store->employeeNamed("Zed"));
        QCOMPARE(form.nRecords(), qint64(3));

        form.PushButton("Last_Record");
        QCOMPARE(nameShown(), QString("Zed"));
        f->answerYes = true;
        // A confirmed deletion reaches the store at once, without a move to another record, and
        // the question names the employee concerned.
        press("DELETE");
        QVERIFY(f->questions.last().contains("Zed"));
        QVERIFY(!f->data.store->employeeNamed("Zed"));
        QCOMPARE(form.nRecords(), qint64(2));
    }

    void deletedEmployeeComesBackWholeOnUndo() {
        auto& form = open();
        form.PushButton("Next_Record");
        f->answerYes = false;
        press("DELETE");  // answered No: nothing deleted
        // The question also has to tell how many history rows would go with the employee, here
        // Baker's two.
        QVERIFY(f->questions.last().contains("Baker") && f->questions.last().contains("2 salary-history"));
        QVERIFY(f->data.store->employeeNamed("Baker"));
        f->answerYes = true;
        press("DELETE");
        QVERIFY(!f->data.store->employeeNamed("Baker"));
        QCOMPARE(f->data.store->historyOf("Baker").size(), std::size_t(0));
        // answerYes is still true from the deletion, so the undo's own question is accepted too.
        // It has to bring back the employee, the personal row and both history rows, and show
        // Baker again.
        press("Cancel");
        QVERIFY(f->data.store->employeeNamed("Baker"));
        QCOMPARE(f->data.store->personalOf("Baker")->value("SSN").toString(), QString("000-00-0002"));
        QCOMPARE(f->data.store->historyOf("Baker").size(), std::size_t(2));
        QCOMPARE(nameShown(), QString("Baker"));
    }

    // Personal and history rows are found by the employee's name, so a rename that left them
    // behind would cut them off from their owner.
    void renameCarriesThePersonalAndHistoryRows() {
        auto& form = open();
        form.PushButton("Next_Record");
        type("Employee_name", "Baker-Smith");
        form.PushButton("First_Record");
        QVERIFY(!f->data.store->employeeNamed("Baker"));
        QCOMPARE(f->data.store->personalOf("Baker-Smith")->value("SSN").toString(), QString("000-00-0002"));
        QCOMPARE(f->data.store->historyOf("Baker-Smith").size(), std::size_t(2));
    }

    void duplicateOrBlankNameIsRefusedAndNothingIsLost_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("another employee's name") << "Baker";
        QTest::newRow("blank") << "";
    }
    void duplicateOrBlankNameIsRefusedAndNothingIsLost() {
        QFETCH(QString, typed);
        auto& form = open();
        f->form->moveto("Employee_name");
        field("Employee_name")->selectAll();
        // The Delete key empties the field first, because in the blank case keyClicks has nothing
        // to type and the old name would remain.
        QTest::keyClick(field("Employee_name"), Qt::Key_Delete);
        QTest::keyClicks(field("Employee_name"), typed);
        form.PushButton("Next_Record");
        // The refusal gives one message, keeps record 1 current with the rejected text still in
        // the field, and leaves both stored employees as they were.
        QCOMPARE(f->infos.size(), 1);
        QCOMPARE(form.value("Record_Number").toInt(), 1);
        QCOMPARE(field("Employee_name")->text(), typed);
        QVERIFY(form.isedit());
        QVERIFY(f->data.store->employeeNamed("Adams"));
        QCOMPARE(f->data.store->employeeCount(), qint64(2));
    }

    // The two flags tell which results Save may fill on each tab: pay totals on the salary tab,
    // service time on the summary tab, neither on the other two.
    void doneRecomputesOnlyThePanelOnDisplay_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("payTotals");
        QTest::addColumn<bool>("serviceTime");
        QTest::newRow("summary") << "Summary_Tab" << false << true;
        QTest::newRow("salary") << "Salary_tab" << true << false;
        QTest::newRow("personal") << "Personal_Tab" << false << false;
        QTest::newRow("calculator") << "Salary_tab1" << false << false;
    }
    void doneRecomputesOnlyThePanelOnDisplay() {
        QFETCH(QString, tab);
        QFETCH(bool, payTotals);
        QFETCH(bool, serviceTime);
        auto& form = open();
        form.PushButton("Next_Record");
        QTest::mouseClick(f->widget(tab), Qt::LeftButton, {}, QPoint(5, 5));
        press("Save");
        // Baker starts with both results blank, so a filled value can only come from this Save,
        // and a blank one shows that the other panel's computation did not run.
        QCOMPARE(!form.isBlank("TotalPay"), payTotals);
        QCOMPARE(!form.isBlank("WorkYear"), serviceTime);
        if (payTotals) {
            // 73 workdays at 110.00 before January 11 (2 per cent), 46 at 120.00 from it (3).
            QCOMPARE(form.value("TotalPay").toDouble(), 13550.0);
            // 73 x 110 at 2 per cent is 160.60 and 46 x 120 at 3 per cent is 165.60, together
            // 326.20.
            QCOMPARE(form.value("TotalNet").toDouble(), 326.2);
            // Record numbers in the table start at 1, so this is the row of January 11: 46 x 120 =
            // 5520.
            QVERIFY(form.MovetoRecord("SALHIST", 2));
            QCOMPARE(form.value("Total_Paid").toDouble(), 5520.0);
        }
        // From June 15, 1990, seven full years end on June 14, 1997, nine months more on March 14,
        // 1998, and March 15 and 16 are the two days, today included.
        if (serviceTime)
            QCOMPARE(QList<QVariant>({form.value("WorkYear"), form.value("WorkMonth"), form.value("WorkDay")}),
                     QList<QVariant>({7.0, 9.0, 2.0}));
        // The results wait in the record being edited until it is left.
        QVERIFY(f->data.store->employeeNamed("Baker")->value("TotalPay").isNull());
        QVERIFY(form.isedit());
        form.PushButton("First_Record");
        // Once the record is left, the total is in the store exactly when the salary tab was the
        // one in front.
        QCOMPARE(f->data.store->employeeNamed("Baker")->value("TotalPay").isNull(), !payTotals);
    }

    // With nothing to compute from, the results have to stay blank; a zero would look like a
    // computed amount.
    void doneChangesNothingWithoutEntryDateOrHistory() {
        auto& form = open();  // Adams: no personal row, no history
        press("Save");
        QVERIFY(form.isBlank("WorkYear"));
        QTest::mouseClick(f->widget("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        press("Save");
        QVERIFY(form.isBlank("TotalPay") && form.isBlank("TotalNet"));
    }

    void calculationButtonsGiveWhatDoneGives() {
        auto& form = open();
        form.PushButton("Next_Record");
        // Pressed while the opening panel is still in front; the pay button is reached after the
        // change to the Salary tab.
        QTest::mouseClick(f->buttonCaptioned("Service Time"), Qt::LeftButton);
        QTest::mouseClick(f->widget("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(f->buttonCaptioned("Total Paid"), Qt::LeftButton);
        QCOMPARE(form.value("WorkYear").toDouble(), 7.0);
        QCOMPARE(form.value("TotalPay").toDouble(), 13550.0);
        QVERIFY(form.isedit());
    }

    void insertAndDeleteAHistoryRowFromTheHistoryTable() {
        auto& form = open();
        form.PushButton("Next_Record");
        QTest::mouseClick(f->widget("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        // The focus decides what INSERT and DELETE act on: in the history table it is a row,
        // elsewhere the employee.
        form.moveto("SALHIST");
        press("INSERT");
        QCOMPARE(form.tableRecords("SALHIST"), 3);
        QVERIFY(form.setValue("Date_History", QDate(1998, 3, 2)));
        QVERIFY(form.setValue("PerDay", 130.0));
        form.PushButton("First_Record");
        QCOMPARE(f->data.store->historyOf("Baker").size(), std::size_t(3));
        // The test sets just the date and the rate, so the employee's name in the new row has to
        // come from the form. The row is last because March 2, 1998 is the latest date.
        QCOMPARE(f->data.store->historyOf("Baker")[2].value("NAME").toString(), QString("Baker"));

        form.PushButton("Next_Record");
        form.moveto("SALHIST");
        // Row 1 is the one of June 2, 1997; after the deletion the first row left is that of
        // January 11, 1998.
        QVERIFY(form.MovetoRecord("SALHIST", 1));
        f->answerYes = true;
        press("DELETE");
        QCOMPARE(f->questions.size(), 1);
        const auto left = f->data.store->historyOf("Baker");
        QCOMPARE(left.size(), std::size_t(2));
        QCOMPARE(left[0].value("Date_History").toDate(), QDate(1998, 1, 11));
        QVERIFY(f->data.store->employeeNamed("Baker"));
    }

    void closingStoresPendingChangesOrStaysOpenWhenTheyCannotBeStored() {
        auto& form = open();
        // Renaming Adams to a name already taken makes the record impossible to store, so the
        // close has to be refused with one message and the window kept visible.
        type("Employee_name", "Baker");
        form.window()->close();
        QVERIFY(!form.isClosed());
        QVERIFY(form.window()->isVisible());
        QCOMPARE(f->infos.size(), 1);
        // With a free name the same close goes through and stores the pending change on its way
        // out.
        type("Employee_name", "Abel");
        form.window()->close();
        QVERIFY(form.isClosed());
        QVERIFY(f->data.store->employeeNamed("Abel"));
    }
};

QTEST_MAIN(TestPaydesk)
#include "test_paydesk.moc"
