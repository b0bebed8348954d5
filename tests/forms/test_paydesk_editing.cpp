/*
 * Checks that values typed into fields and history cells reach the calculations and the store
 * whichever button is clicked next. The cases speak in user steps, which short helpers forward to
 * a FormDriver on the current fixture, and then compare three places: the record being edited, the
 * text on screen and the store. History rows have to end up in date order, since each rate is paid
 * until the next row's date. The last cases use an empty store and stores whose tables were
 * renamed over a second connection, so that reading them fails.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace salary;

// Editing in the maintenance form as a user does it: typing, then clicking, and the
// values the calculations and the store get from that.
class TestPaydeskEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    forms::SalaryForm& open() { return f->open(forms::maintenanceVariant()); }
    // What a user does, forwarded so that the cases read as the user's steps.
    testing::FormDriver user() const { return {*f}; }
    QLineEdit* field(const char* name) const { return user().field(name); }
    QTableView* history() const { return user().history(); }
    void clickTab(const char* tab) const { user().clickTab(tab); }
    void click(const QString& button) const { user().click(button); }
    void typeInto(const char* name, const QString& text) const { user().typeInto(name, text); }
    int column(const char* caption) const { return user().column(caption); }
    void clickCell(int row, int col) const { user().clickCell(row, col); }
    void typeCell(int row, const char* columnCaption, const QString& text) const {
        user().typeCell(row, columnCaption, text);
    }
    // A new history row typed in after the rows shown; returns its row on screen.
    int typeHistoryRow(const QString& date, const QString& perDay, const QString& award = {}) {
        clickCell(0, column("Date"));
        click("INSERT");
        const int row = f->form->cursor().historyIndex();
        typeCell(row, "Date", date);
        typeCell(row, "PerDay", perDay);
        if (!award.isEmpty())
            typeCell(row, "Award Amount", award);
        return row;
    }
    // Reads the store, not the form, so an edit still waiting in the record does not show up here.
    QVariant stored(const QString& name, const char* fieldName) const {
        return f->data.store->employeeNamed(name)->value(fieldName);
    }
    // Another program changes the store behind the form's back.
    void alterStore(const QString& sql) const {
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "behind");
            db.setDatabaseName(f->data.location);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(sql));
        }
        QSqlDatabase::removeDatabase("behind");
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        f->data.addPersonal("Baker", {{"EOD", QDate(1990, 6, 15)}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory("Baker", QDate(1998, 1, 11), {{"PerDay", 120.0}});
    }
    void cleanup() { f.reset(); }

    // 73 workdays at 110.00 before January 11 at 2 per cent, 46 at 120.00 from it at 10.
    void aValueTypedCountsForTheButtonClickedNext_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVariant>("shown");   // Net_Pay2 in the record after the click
        QTest::addColumn<QVariant>("stored");  // and in the store
        QTest::addColumn<QVariant>("totalNet");
        // An invalid QVariant means that the column is not checked for that button.
        const QVariant ten(10.0), three(3.0), none;
        // 2 per cent of 73 x 110.00 is 160.60 and 10 per cent of 46 x 120.00 is 552.00, together
        // 712.60. At the old 3 per cent it would be 326.20, so the figure shows whether the typed
        // value was used.
        QTest::newRow("DONE") << "Save" << ten << three << QVariant(712.6);
        QTest::newRow("Total Paid") << "Total Paid" << ten << three << QVariant(712.6);
        QTest::newRow("Service Time") << "Service Time" << ten << three << none;
        QTest::newRow("UNDO") << "Cancel" << three << three << none;
        // INSERT leaves Baker for a new record, so the 10 is stored. A declined DELETE stays on
        // Baker and stores nothing yet.
        QTest::newRow("INSERT") << "INSERT" << none << ten << none;
        QTest::newRow("DELETE, declined") << "DELETE" << ten << three << none;
        // Baker is already the last record, yet Last_Record stores the edit, while Next_Record
        // only beeps and leaves it waiting.
        for (const char* move : {"First_Record", "Prev_Record", "Last_Record"})
            QTest::newRow(move) << move << none << ten << none;
        QTest::newRow("Next_Record, beeping on the last") << "Next_Record" << ten << three << none;
    }
    void aValueTypedCountsForTheButtonClickedNext() {
        QFETCH(QString, button);
        QFETCH(QVariant, shown);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, totalNet);
        auto& form = open();
        click("Next_Record");
        clickTab("Salary_tab");
        const QString before = field("Net_Pay2")->text();
        typeInto("Net_Pay2", "10");
        // Yes only for the undo; the DELETE row needs No, or Baker would be gone before the
        // checks.
        f->answerYes = button == "Cancel";
        click(button);
        if (shown.isValid())
            QCOMPARE(form.value("Net_Pay2"), shown);
        if (button == "Cancel")
            QCOMPARE(field("Net_Pay2")->text(), before);
        // The fetched variable hides the method of the same name, hence this->.
        QCOMPARE(this->stored("Baker", "Net_Pay2"), stored);
        if (totalNet.isValid())
            QCOMPARE(form.value("TotalNet"), totalNet);
        QVERIFY(f->infos.isEmpty());
    }

    // The button's own action must not run: Next_Record stays on Baker and Save computes no
    // TotalPay. The rejected text and the focus stay in the field, and the store keeps the old
    // date.
    void aTypedValueThatDoesNotFitKeepsTheFocusAndStopsTheButton() {
        auto& form = open();
        click("Next_Record");
        clickTab("Salary_tab");
        typeInto("Start_Date", "13/45/98");
        for (const char* button : {"Next_Record", "Save"}) {
            // Cleared on each turn, so that exactly one message is counted per click.
            f->infos.clear();
            click(button);
            QCOMPARE(f->infos.size(), 1);
            QVERIFY2(f->infos[0].startsWith("Value not accepted"), qPrintable(f->infos[0]));
            QCOMPARE(form.value("Employee_name").toString(), QString("Baker"));
            QCOMPARE(field("Start_Date")->text(), QString("13/45/98"));
            QCOMPARE(f->focusName(), QString("Start_Date"));
        }
        QVERIFY(form.isBlank("TotalPay"));
        QCOMPARE(stored("Baker", "Start_Date").toDate(), QDate(1998, 1, 11));
    }

    // A row dated before the others, or a date changed, is paid in date order.
    void historyIsPaidInDateOrderWhateverOrderItWasTypedIn_data() {
        QTest::addColumn<bool>("insert");
        QTest::newRow("a row inserted before the others") << true;
        QTest::newRow("a date changed to before the others") << false;
    }
    void historyIsPaidInDateOrderWhateverOrderItWasTypedIn() {
        QFETCH(bool, insert);
        auto& form = open();
        click("Next_Record");
        clickTab("Salary_tab");
        if (insert) {
            // February 3, 1997 at 100.00 pays nothing: June 2 follows it before the year.
            const int row = typeHistoryRow("020397", "100");
            QCOMPARE(row, 2);
            clickCell(row, column("Date"));  // still in the row: nothing moves while it is filled in
            QCOMPARE(form.cursor().historyIndex(), 2);
        } else {
            // The row goes straight into the store after Baker could have been read, so the form
            // has to leave the record and come back to show it.
            f->data.addHistory("Baker", QDate(1998, 2, 2), {{"PerDay", 100.0}});
            click("First_Record");
            click("Next_Record");
            typeCell(2, "Date", "020397");
        }
        // The added row must not change the totals: at 100.00 from February 3 it is replaced by
        // the June 2 rate before October 1, 1997, when the paid days begin. The sum is still 73 x
        // 110.00 + 46 x 120.00 = 13550.00.
        click("Save");
        QVERIFY(f->infos.isEmpty());
        QCOMPARE(form.value("TotalPay").toDouble(), 13550.0);
        QCOMPARE(form.value("TotalNet").toDouble(), 326.2);
        QCOMPARE(form.cursor().historyValue(0, "Date_History").toDate(), QDate(1997, 2, 3));
        QCOMPARE(form.cursor().historyValue(1, "Date_History").toDate(), QDate(1997, 6, 2));
        // The date typed as 020397 is shown with its separators, on the first line of the table.
        QCOMPARE(history()->model()->index(0, column("Date")).data().toString(), QString("02/03/97"));
        click("Prev_Record");
        const auto rows = f->data.store->historyOf("Baker");
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[0].value("Date_History").toDate(), QDate(1997, 2, 3));
        QCOMPARE(rows[2].value("Total_Paid").toDouble(), 5520.0);
    }

    // The sort runs when the edited row is left, while the click is choosing another row. The
    // selection has to follow the row clicked and not its old position, or the next edit would
    // land in the wrong row.
    void leavingAnEditedRowPutsTheRowsInOrderAndKeepsTheRowMovedTo() {
        auto& form = open();
        click("Next_Record");
        clickTab("Salary_tab");
        typeCell(1, "Date", "050197");  // January 11, 1998 becomes May 1, 1997
        clickCell(0, column("PerDay"));
        QCOMPARE(form.cursor().historyValue(0, "Date_History").toDate(), QDate(1997, 5, 1));
        QCOMPARE(form.cursor().historyIndex(), 1);  // the June 2 row clicked, now second
        QCOMPARE(form.cursor().historyValue(1, "Date_History").toDate(), QDate(1997, 6, 2));
        QCOMPARE(history()->currentIndex().row(), 1);
    }

    // The old award belongs to the row it was read from, not to the next employee.
    void theAwardBeforeAnEditStaysWithItsEmployee() {
        // Adams needs a history row so that the focus has an award cell to stay in after the move.
        f->data.addHistory("Adams", QDate(1998, 1, 5), {{"PerDay", 100.0}});
        f->data.addHistory("Baker", QDate(1998, 2, 2), {{"Award_Amount", 400.0}});
        // init has already added Adams, so the total is set by SQL, before the form opens. A
        // leftover 400.00 taken for the old award of Adams's row would show as a change to the
        // 2000.
        alterStore("UPDATE SALARY SET TotalPay = 2000 WHERE NAME = 'Adams'");
        auto& form = open();
        click("Next_Record");
        clickTab("Salary_tab");
        clickCell(2, column("Award Amount"));  // Baker's award of 400.00
        click("Prev_Record");                  // the focus stays in the award column
        QCOMPARE(form.value("Employee_name").toString(), QString("Adams"));
        clickTab("Summary_Tab");               // and leaves it on Adams's row
        QCOMPARE(form.value("TotalPay").toDouble(), 2000.0);
        QVERIFY(f->infos.isEmpty());
    }

    // Works on a second fixture without employees, after letting go of the one from init. The
    // message count of 1 at the end is still the one from DELETE: the moves only beep, and closing
    // stores Young without complaint.
    void onAnEmptyStoreDeleteSaysThereIsNothingAndInsertAddsTheFirst() {
        f.reset();
        testing::FormFixture empty;
        auto& form = empty.open(forms::maintenanceVariant());
        click2(empty, "DELETE");
        QCOMPARE(empty.infos, QStringList({"Record not changed: There is no employee to delete."}));
        QVERIFY(empty.questions.isEmpty());
        for (const char* move : {"First_Record", "Prev_Record", "Next_Record", "Last_Record"})
            click2(empty, move);
        QCOMPARE(empty.beeps, 4);
        click2(empty, "INSERT");
        auto* name = empty.widget<QLineEdit>("Employee_name");
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, "Young");
        QCOMPARE(form.value("Record_Number").toInt(), 1);
        form.window()->close();
        QVERIFY(form.isClosed());
        QVERIFY(empty.data.store->employeeNamed("Young"));
        QCOMPARE(empty.infos.size(), 1);
    }

    void aStoreThatCannotBeReadSaysSoAndKeepsWhatIsShown() {
        auto& form = open();
        // Adams was read when the form opened, so the missing table is first noticed on the move
        // to Baker. The form must then stay on Adams and put the mouse pointer back to the arrow.
        alterStore("ALTER TABLE SALHIST RENAME TO SALHIST_AWAY");
        click("Next_Record");
        QCOMPARE(f->infos.size(), 1);
        QVERIFY2(f->infos[0].startsWith("Store not read: "), qPrintable(f->infos[0]));
        QVERIFY2(f->infos[0].size() > QString("Store not read: ").size(), "the store's error is shown");
        QCOMPARE(form.value("Employee_name").toString(), QString("Adams"));
        QCOMPARE(host::services().mouseShape(), host::MouseShape::Arrow);
    }

    void aFormOpenedOnAStoreThatCannotBeReadSaysSo() {
        alterStore("ALTER TABLE SALARY RENAME TO SALARY_AWAY");
        // build makes the form without opening it, so that the result of open() can be checked
        // here.
        f->build(forms::maintenanceVariant());
        QVERIFY(!f->form->open());
        QCOMPARE(f->infos.size(), 1);
        QVERIFY2(f->infos[0].startsWith("Store not read: "), qPrintable(f->infos[0]));
        QCOMPARE(host::services().mouseShape(), host::MouseShape::Arrow);
    }

private:
    // Takes the fixture as an argument, since click works on the one from init, which the
    // empty-store case has let go.
    static void click2(testing::FormFixture& fx, const char* button) {
        QWidget* w = fx.form->object(button);
        QVERIFY2(w, button);
        QTest::mouseClick(w, Qt::LeftButton);
    }
};

QTEST_MAIN(TestPaydeskEditing)
#include "test_paydesk_editing.moc"
