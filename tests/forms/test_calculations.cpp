/*
 * Puts employees, personal rows and history into a store, opens the viewing form on them, works
 * its tabs, buttons and fields, and compares what comes out. The rows go in before the form is
 * opened, and a fresh fixture serves each run. Most results are read back from the store, which
 * proves them saved and not merely displayed; the calculator's answer is read from the form. The
 * expected amounts count Monday to Friday with both end days included, and the fiscal year behind
 * them runs from October 1, 1997 to September 30, 1998.
 */
#include "support/form_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace salary;
using model::TableId;

// The calculations as the viewing form runs them, through its fields, buttons and
// panels, with today Monday, March 16, 1998.
class TestCalculations : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    // The click lands near the top left corner, because mouseClick without a point would take the
    // centre of the widget.
    void clickTab(const char* tab) { QTest::mouseClick(f->widget(tab), Qt::LeftButton, {}, QPoint(5, 5)); }

    // The top bar's calculation buttons have no name; their captions tell them apart.
    void press(const QString& caption) {
        QPushButton* button = f->buttonCaptioned(caption);
        QVERIFY2(button, qPrintable("no button " + caption));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void type(const char* field, const QString& text) {
        auto* edit = f->widget<QLineEdit>(field);
        // The field gets the focus first and the selection after it, so the keys replace the old
        // text and are not added to it.
        f->form->moveto(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Asks the store and not the form, so a value that is displayed but unsaved does not count.
    // The employee must exist, as the record is used straight away.
    QVariant stored(const QString& name, const char* field) const {
        return f->data.store->employeeNamed(name)->value(field);
    }
    // Follows the order of historyOf and leaves a blank as a null QVariant, so that a test can
    // tell a row never computed from one that earned 0.
    QList<QVariant> storedTotalPaid(const QString& name) const {
        QList<QVariant> paid;
        for (const auto& row : f->data.store->historyOf(name))
            paid << row.value("Total_Paid");
        return paid;
    }

    // The pay totals' second worked example: 14050.00 / 326.20.
    void addSecondPayExample(const QString& name) {
        // The two net values act as percentages of the day rate, Net_Pay1 before Start_Date and
        // Net_Pay2 from that day on. In the fiscal year 2 percent of 8030.00 is 160.60 and 3
        // percent of 5520.00 is 165.60, together 326.20. The award has no share in the net.
        f->data.addEmployee(name, {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        f->data.addHistory(name, QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory(name, QDate(1997, 11, 3), {{"Award_Amount", 500.0}});
        f->data.addHistory(name, QDate(1998, 1, 11), {{"PerDay", 120.0}});
    }

private slots:
    // QtTest calls this before each data row too, so no row sees what an earlier one stored.
    void init() { f = std::make_unique<testing::FormFixture>(); }
    void cleanup() { f.reset(); }

    void arrivingOnTheNameStoresTheWorkYearFraction_data() {
        QTest::addColumn<QDate>("eod");
        QTest::addColumn<QDate>("dos");
        QTest::addColumn<double>("workYearCalc");
        // October 1 to March 16 has 119 weekdays, today included, and the whole fiscal year 261.
        // The quotient 0.4559 is stored rounded to two places.
        QTest::newRow("neither date: 119 / 261") << QDate() << QDate() << 0.46;
        QTest::newRow("separation after today counts to today") << QDate() << QDate(1998, 6, 30) << 0.46;
        // An entry within the year shortens both counts: January 5 to February 27 is eight full
        // weeks, 40 weekdays, and January 5 to September 30 has 193. That gives 0.207, stored as
        // 0.21.
        QTest::newRow("entry and separation: 40 / 193") << QDate(1998, 1, 5) << QDate(1998, 2, 27) << 0.21;
        QTest::newRow("entry after the fiscal year stores 0") << QDate(1998, 10, 5) << QDate() << 0.0;
    }
    void arrivingOnTheNameStoresTheWorkYearFraction() {
        QFETCH(QDate, eod);
        QFETCH(QDate, dos);
        QFETCH(double, workYearCalc);
        // The starting 0.99 is none of the expected results, so a fraction left unwritten cannot
        // pass, not even in the row that expects 0.
        f->data.addEmployee("Abbot", {{"WorkYearCalc", 0.99}});
        f->data.addPersonal("Abbot", {{"EOD", eod.isValid() ? QVariant(eod) : QVariant()},
                                      {"DOS", dos.isValid() ? QVariant(dos) : QVariant()}});
        auto& form = f->open();
        QCOMPARE(f->focusName(), QString("Employee_name"));
        QCOMPARE(stored("Abbot", "WorkYearCalc").toDouble(), workYearCalc);
        QVERIFY(!form.isedit());
        QVERIFY(!form.cursor().isDirty());
    }

    void onlyArrivingOnTheNameComputesIt() {
        f->data.addEmployee("Abbot");
        f->data.addEmployee("Baker");
        auto& form = f->open();
        // Moving to Baker changes the record without an arrival on the name, so the fraction stays
        // blank. The two tab clicks below bring the focus back to the name, and only then is it
        // computed.
        form.PushButton("Next_Record");
        QVERIFY(stored("Baker", "WorkYearCalc").isNull());
        clickTab("Personal_Tab");
        clickTab("Summary_Tab");
        QCOMPARE(stored("Baker", "WorkYearCalc").toDouble(), 0.46);
    }

    void serviceTimeOnTheSummaryPanelOnly_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QDate>("eod");
        QTest::addColumn<QVariantList>("expected");  // WorkYear, WorkMonth, WorkDay
        // These are the values the employee starts with, so they also show that a blank EOD or
        // another panel writes nothing, not even zeros.
        const QVariantList untouched{1.0, 1.0, 1.0};
        // From June 15, 1990, seven years reach June 15, 1997 and nine months more reach March 15,
        // 1998. The 15th and the 16th both count, which makes 2 days.
        QTest::newRow("summary") << "Summary_Tab" << QDate(1990, 6, 15) << QVariantList{7.0, 9.0, 2.0};
        QTest::newRow("entry after today") << "Summary_Tab" << QDate(1998, 4, 1) << QVariantList{0.0, 0.0, 0.0};
        // February has no 31st, so four months end on its last day, the 28th. From there to March
        // 16 are 17 days with both ends counted.
        QTest::newRow("entry on the 31st") << "Summary_Tab" << QDate(1997, 10, 31) << QVariantList{0.0, 4.0, 17.0};
        QTest::newRow("EOD blank") << "Summary_Tab" << QDate() << untouched;
        QTest::newRow("personal panel") << "Personal_Tab" << QDate(1990, 6, 15) << untouched;
        QTest::newRow("salary panel") << "Salary_tab" << QDate(1990, 6, 15) << untouched;
    }
    void serviceTimeOnTheSummaryPanelOnly() {
        QFETCH(QString, tab);
        QFETCH(QDate, eod);
        QFETCH(QVariantList, expected);
        f->data.addEmployee("Abbot", {{"WorkYear", 1.0}, {"WorkMonth", 1.0}, {"WorkDay", 1.0}});
        f->data.addPersonal("Abbot", {{"EOD", eod.isValid() ? QVariant(eod) : QVariant()}});
        auto& form = f->open();
        clickTab(qPrintable(tab));
        press("Service Time");
        const QVariantList got{stored("Abbot", "WorkYear"), stored("Abbot", "WorkMonth"), stored("Abbot", "WorkDay")};
        QCOMPARE(got, expected);
        QVERIFY(!form.isedit());
    }

    void totalPaidOnTheSalaryPanel_data() {
        QTest::addColumn<QDate>("dos");
        QTest::addColumn<double>("totalPay");
        QTest::addColumn<double>("totalNet");
        QTest::addColumn<QVariantList>("totalPaid");
        // A row is paid up to the day before the next one: June 2 to November 2 has 110 weekdays,
        // at 110.00 that is 12100. The last row runs to today, 46 weekdays at 120.00. TotalPay
        // takes the fiscal year alone and carries the 110.00 rate on across the award row, which
        // has no rate: 73 weekdays from October 1 to January 10 give 8030, and with 500 and 5520
        // this makes 14050.
        QTest::newRow("rates and an award") << QDate() << 14050.0 << 326.2 << QVariantList{12100.0, 500.0, 5520.0};
        // June 2 to August 15 has 55 weekdays, 6050 at 110.00, and the rate of January earns
        // nothing. The award row still shows its own 500, but nothing of it enters the fiscal year
        // totals.
        QTest::newRow("separated before the fiscal year")
            << QDate(1997, 8, 15) << 0.0 << 0.0 << QVariantList{6050.0, 500.0, 0.0};
    }
    void totalPaidOnTheSalaryPanel() {
        QFETCH(QDate, dos);
        QFETCH(double, totalPay);
        QFETCH(double, totalNet);
        QFETCH(QVariantList, totalPaid);
        addSecondPayExample("Abbot");
        if (dos.isValid())
            f->data.addPersonal("Abbot", {{"DOS", dos}});
        auto& form = f->open();
        clickTab("Salary_tab");
        press("Total Paid");
        QCOMPARE(stored("Abbot", "TotalPay").toDouble(), totalPay);
        QCOMPARE(stored("Abbot", "TotalNet").toDouble(), totalNet);
        QCOMPARE(storedTotalPaid("Abbot"), totalPaid);
        QVERIFY(!form.isedit());
        // Painting must be on again once the button has done its work, or the window would stay
        // frozen for the user.
        QVERIFY(form.window()->updatesEnabled());
        QCOMPARE(form.cursor().historyIndex(), 2);  // the frame stands on the last row
    }

    void totalPaidLeavesARowWithoutDateAsItIs() {
        f->data.addEmployee("Abbot", {{"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}, {"Start_Date", QDate(1998, 1, 11)}});
        f->data.addHistory("Abbot", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        // The undated row has a rate and an old total that would show up if they were used.
        // Without it the 110.00 rate runs from June 2 to today, 206 weekdays or 22660, of which
        // 119 lie in the fiscal year and give 13090. The 7.0 must survive as it is.
        auto undated = model::Record::blank(TableId::Salhist);
        undated.setValue("NAME", "Abbot");
        undated.setValue("PerDay", 999.0);
        undated.setValue("Total_Paid", 7.0);
        f->data.insert(undated);
        f->open();
        clickTab("Salary_tab");
        press("Total Paid");
        QCOMPARE(stored("Abbot", "TotalPay").toDouble(), 13090.0);
        QCOMPARE(stored("Abbot", "TotalNet").toDouble(), 312.4);
        QCOMPARE(storedTotalPaid("Abbot"), QVariantList({22660.0, 7.0}));
    }

    void totalPaidChangesNothingElsewhereOrWithoutHistory_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("history");
        QTest::newRow("summary panel") << "Summary_Tab" << true;
        QTest::newRow("personal panel") << "Personal_Tab" << true;
        QTest::newRow("calculator panel") << "Salary_tab1" << true;
        // Here the panel is the right one and only the rows are lacking; the old totals must stay
        // and not become 0.
        QTest::newRow("no history rows") << "Salary_tab" << false;
    }
    void totalPaidChangesNothingElsewhereOrWithoutHistory() {
        QFETCH(QString, tab);
        QFETCH(bool, history);
        f->data.addEmployee("Abbot", {{"TotalPay", 1.0}, {"TotalNet", 2.0}});
        if (history)
            f->data.addHistory("Abbot", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        auto& form = f->open();
        clickTab(qPrintable(tab));
        press("Total Paid");
        QCOMPARE(stored("Abbot", "TotalPay").toDouble(), 1.0);
        QCOMPARE(stored("Abbot", "TotalNet").toDouble(), 2.0);
        // The row itself must be untouched as well. Without history the list is empty and has no
        // first element to ask for.
        if (history)
            QVERIFY(storedTotalPaid("Abbot").first().isNull());
        QVERIFY(!form.isedit());
        QVERIFY(form.window()->updatesEnabled());
    }

    void calculatorAnswers_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<double>("answer");
        // 41740 / 2087 is 20.00 an hour, times 8 is 160.00 a day. March 2 to March 13 has ten
        // weekdays, the last day included.
        QTest::newRow("ten workdays at 160.00") << "41740" << "030298" << "031398" << 1600.0;
        // The answer is about 1916.6267 and is not cut to cents, so the expected value is computed
        // with the same formula.
        QTest::newRow("unrounded") << "50000" << "030298" << "031398" << 50000.0 / 2087 * 8 * 10;
        QTest::newRow("a Saturday to the Sunday") << "41740" << "031498" << "031598" << 0.0;
        QTest::newRow("first after last") << "41740" << "031398" << "030298" << 0.0;
    }
    void calculatorAnswers() {
        QFETCH(QString, base);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(double, answer);
        f->data.addEmployee("Abbot");
        f->open();
        clickTab("Salary_tab1");
        type("Base_Pay_Calc", base);
        type("Start_Day_Calc", first);
        type("Stop_Day_Calc", last);  // left in focus: what is typed counts
        QTest::mouseClick(f->widget("Begin_Calc"), Qt::LeftButton);
        QCOMPARE(f->infos, QStringList());
        QCOMPARE(f->form->value("Answer").toDouble(), answer);
    }

    void calculatorNotReadyOrNoDayKeepsTheAnswer() {
        f->data.addEmployee("Abbot");
        auto& form = f->open();
        clickTab("Salary_tab1");
        // A value that neither attempt below could produce shows that a refused calculation leaves
        // the old answer and does not clear it.
        form.setValue("Answer", 12.5);
        type("Base_Pay_Calc", "41740");
        type("Start_Day_Calc", "030298");
        QTest::mouseClick(f->widget("Begin_Calc"), Qt::LeftButton);
        QCOMPARE(f->infos,
                 QStringList({"Not Ready: You need to complete all fields in order to preform the calculation."}));
        QCOMPARE(form.value("Answer").toDouble(), 12.5);

        f->infos.clear();
        // Month 13 and day 45 make no date. The field is now filled, so the message must speak of
        // the date and no longer of missing fields.
        type("Stop_Day_Calc", "134598");
        QTest::mouseClick(f->widget("Begin_Calc"), Qt::LeftButton);
        QVERIFY(!f->infos.isEmpty());
        for (const QString& info : f->infos)
            QVERIFY2(info.contains("Day to End") && !info.startsWith("Not Ready"), qPrintable(info));
        QCOMPARE(form.value("Answer").toDouble(), 12.5);
    }

    void awardEditsMoveTotalPayInEditModeOnly() {
        addSecondPayExample("Abbot");
        auto& form = f->open();
        clickTab("Salary_tab");
        press("Total Paid");
        QCOMPARE(stored("Abbot", "TotalPay").toDouble(), 14050.0);
        QWidget* frame = f->widget("SALHIST");
        // Goes through one whole award edit: arriving on the cell lets the form remember the old
        // amount, and leaving it for Net_Pay1 lets the form move TotalPay by the difference. A
        // refused value gives -1, which matches no expected total.
        const auto editAward = [&](int row, const QVariant& amount) {
            form.cursor().moveToHistory(row);
            form.focusObject({frame, "Award_Amount"});
            if (!form.setValue("Award_Amount", amount))
                return -1.0;
            form.focusObject({f->widget("Net_Pay1"), {}});
            return form.value("TotalPay").toDouble();
        };
        form.Edit();
        // Each step starts from the total the one before left: 500 to 750 adds 250 to 14050, and
        // going back takes it off again.
        QCOMPARE(editAward(1, 750.0), 14300.0);
        QCOMPARE(editAward(1, 500.0), 14050.0);
        // A blank counts as 0, so the whole 500 goes.
        QCOMPARE(editAward(1, QVariant()), 13550.0);
        QCOMPARE(editAward(0, 200.0), 13550.0);  // dated before the fiscal year
        QCOMPARE(editAward(2, 100.0), 13650.0);
        QVERIFY(form.EndEdit().ok());

        // View mode: the old amount remembered is stale, yet nothing moves.
        form.cursor().moveToHistory(2);
        form.focusObject({frame, "Award_Amount"});
        // The remembered 0 differs from the 100 now in the row. Were it applied on leaving, the
        // total would become 13750.
        form.OldAmount = salary::forms::SalaryForm::AwardBefore{form.cursor().historyRowKey(2), 0.0};
        form.focusObject({f->widget("Net_Pay1"), {}});
        QCOMPARE(form.value("TotalPay").toDouble(), 13650.0);
        QCOMPARE(stored("Abbot", "TotalPay").toDouble(), 13650.0);
    }

    void arrivingOnTheAwardRemembersItBlankIncluded() {
        addSecondPayExample("Abbot");
        auto& form = f->open();
        QWidget* frame = f->widget("SALHIST");
        form.cursor().moveToHistory(1);
        form.focusObject({frame, "Award_Amount"});
        QVERIFY(form.OldAmount);
        QCOMPARE(form.OldAmount->amount.toDouble(), 500.0);
        form.focusObject({f->widget("Net_Pay1"), {}});
        form.cursor().moveToHistory(0);
        form.focusObject({frame, "Award_Amount"});
        // OldAmount must be set even though the amount in it is null: a remembered blank is not
        // the same as nothing remembered, and filling in a blank award has to count from 0.
        QVERIFY(form.OldAmount);
        QVERIFY(form.OldAmount->amount.isNull());
    }
};

QTEST_MAIN(TestCalculations)
#include "test_calculations.moc"
