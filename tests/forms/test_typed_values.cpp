#include "forms/paydesk/paydesk_variant.h"
#include "host/history_table.h"
#include "host/line_field.h"
#include "host/values.h"
#include "support/form_fixture.h"

#include <QtTest>

using namespace salary;
using host::NumVal;

// What the user types into the maintenance form is read as typed: dates keep their
// century, numbers follow the locale's separators, half-cents round on the decimal
// and amounts out of range are refused.
class TestTypedValues : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    forms::SalaryForm& open() {
        auto& form = f->open(forms::maintenanceVariant());
        QTest::mouseClick(f->widget("Next_Record"), Qt::LeftButton);  // Baker
        return form;
    }
    host::LineField* line(const QString& name) const { return f->widget<host::LineField>(name); }
    void showPanel(const char* tab) { QTest::mouseClick(f->widget(tab), Qt::LeftButton, {}, QPoint(5, 5)); }
    void press(const char* button) { QTest::mouseClick(f->widget(button), Qt::LeftButton); }
    // Into the field with the mouse, over all it shows, then away with Tab.
    void typeAndLeave(const QString& name, const QString& text) {
        QTest::mouseClick(line(name), Qt::LeftButton);
        QTest::keyClick(line(name), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line(name), text);
        QTest::keyClick(line(name), Qt::Key_Tab);
    }
    host::HistoryTable* history() const { return f->widget<host::HistoryTable>("SALHIST"); }
    QString cellShown(int row, int column) const { return history()->model()->index(row, column).data().toString(); }
    QLineEdit* openCell() const {
        for (auto* e : history()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Clicks the cell, types into it as the first key opens it, and leaves it with Tab.
    void typeInCell(int row, int column, const QString& text) {
        auto* t = history();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, column)).center());
        QTest::keyClick(t, text.at(0).toLatin1());
        QVERIFY(openCell());
        QTest::keyClicks(openCell(), text.mid(1));
        QTest::keyClick(openCell(), Qt::Key_Tab);
    }
    QVariant stored(const char* field) const { return f->data.store->employeeNamed("Baker")->value(field); }

private slots:
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        f->data.addPersonal("Baker", {{"EOD", QDate(1990, 6, 15)}, {"DOB", QDate(1945, 6, 15)}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory("Baker", QDate(1998, 1, 11), {{"PerDay", 120.0}});
    }
    void cleanup() { f.reset(); }

    // 71.445 lies just below its decimal as a double; the half-cent still rounds up,
    // in the running total, the row's amount, the totals and what they show.
    void halfCentsRoundAwayFromZeroOnTheTypedDecimal() {
        auto& form = open();
        showPanel("Salary_tab");
        typeAndLeave("Net_Pay1", "2.15");
        press("Save");
        // 73 workdays at 110.00 at 2.15 per cent: 172.645; 46 at 120.00 at 3: 165.60.
        QCOMPARE(form.value("TotalNet").toDouble(), 338.25);
        QCOMPARE(line("TotalNet")->text(), QString("$338.25"));
        QCOMPARE(form.value("TotalPay").toDouble(), 13550.0);
        typeInCell(1, 2, "71.445");
        QCOMPARE(form.value("TotalPay").toDouble(), 13621.45);
        QCOMPARE(cellShown(1, 2), QString("$71.45"));
        press("Save");
        QCOMPARE(form.value("TotalPay").toDouble(), 13621.45);
        QCOMPARE(form.cursor().historyValue(1, "Total_Paid").toDouble(), 71.45);
        QCOMPARE(cellShown(1, 8), QString("$71.45"));
        press("First_Record");
        QCOMPARE(stored("TotalNet").toDouble(), 338.25);
    }

    // "2,5" under en_US is no 25, nor "2.5" under de_DE: the field refuses it with its
    // message and keeps the focus; the locale's own spelling is taken.
    void numbersAreReadByTheLocalesRules_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("example");  // of the form the refusal asks for
        QTest::newRow("en_US") << "en_US" << "Net_Pay1" << "2,5" << "2.5" << "2.50" << "1,234.56";
        QTest::newRow("de_DE") << "de_DE" << "Net_Pay1" << "2.5" << "2,5" << "2,50" << "1.234,56";
        QTest::newRow("en_US grouped") << "en_US" << "Base_Pay_Calc" << "1,23" << "1,234.5" << "$1,234.50"
                                       << "1,234.56";
        QTest::newRow("de_DE grouped") << "de_DE" << "Base_Pay_Calc" << "1,234.5" << "1.234,5" << "1.234,50\u00a0€"
                                       << "1.234,56";
        // A space as the keyboard gives it groups the digits where the locale groups
        // them with a narrow no-break space.
        QTest::newRow("fr_FR grouped") << "fr_FR" << "Base_Pay_Calc" << "1.234,5" << "1 234,5"
                                       << "1\u202f234,50\u00a0€" << "1\u202f234,56";
        QTest::newRow("fr_FR salary") << "fr_FR" << "Net_Pay1" << "2.5" << "2,5" << "2,50" << "1\u202f234,56";
    }
    void numbersAreReadByTheLocalesRules() {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(QString, refused);
        QFETCH(QString, taken);
        QFETCH(QString, shown);
        QFETCH(QString, example);
        QLocale::setDefault(QLocale(locale));
        auto& form = open();
        showPanel(field == "Net_Pay1" ? "Salary_tab" : "Salary_tab1");
        const QVariant before = form.value(field);
        typeAndLeave(field, refused);
        QCOMPARE(f->infos.size(), 1);
        QVERIFY2(f->infos[0].endsWith(QStringLiteral(" expects a number: type it like %1.").arg(example)),
                 qPrintable(f->infos[0]));
        QTRY_COMPARE(f->focusName(), field);
        QCOMPARE(form.value(field), before);
        typeAndLeave(field, taken);
        QCOMPARE(f->infos.size(), 1);
        QCOMPARE(line(field)->text(), shown);
        QCOMPARE(form.value(field).toDouble(), NumVal(taken).value_or(-1));
        // What it shows reads back as what it holds (typed without the signs a key
        // cannot give: "1.234,50" of "1.234,50 €").
        typeAndLeave(field, QString(shown).remove(QRegularExpression("[^ -~]")));
        QCOMPARE(f->infos.size(), 1);
        QCOMPARE(form.value(field).toDouble(), NumVal(taken).value_or(-1));
    }

    // Each amount and percentage has its range; beyond it the field refuses the value
    // with the range, keeps what was typed and stores nothing.
    void amountsAndPercentagesOutOfRangeAreRefused() {
        auto& form = open();
        showPanel("Salary_tab");
        press("Save");
        QCOMPARE(form.value("TotalPay").toDouble(), 13550.0);
        typeInCell(1, 2, "1e17");
        QCOMPARE(f->infos, QStringList({"Value not accepted: Award Amount takes amounts from -999,999,999.99 to "
                                        "999,999,999.99."}));
        QCOMPARE(openCell()->text(), QString("1e17"));
        QVERIFY(form.cursor().historyValue(1, "Award_Amount").isNull());
        QCOMPARE(form.value("TotalPay").toDouble(), 13550.0);
        openCell()->selectAll();
        QTest::keyClicks(openCell(), "999,999,999.99");
        QTest::keyClick(openCell(), Qt::Key_Tab);
        QCOMPARE(f->infos.size(), 1);
        QCOMPARE(form.value("TotalPay").toDouble(), 1'000'013'549.99);
        press("Save");
        QCOMPARE(form.value("TotalPay").toDouble(), 1'000'013'549.99);
        QCOMPARE(line("TotalPay")->text(), QString("$1,000,013,549.99"));

        typeAndLeave("Net_Pay1", "250");
        QCOMPARE(f->infos.last(), QString("Value not accepted: Net % increase (OCT - DEC): Net_Pay1 takes values from "
                                          "-100 to 100."));
        QTRY_COMPARE(f->focusName(), QString("Net_Pay1"));
        QCOMPARE(form.value("Net_Pay1").toDouble(), 2.0);
        typeAndLeave("Net_Pay1", "-100");
        QCOMPARE(form.value("Net_Pay1").toDouble(), -100.0);

        showPanel("Salary_tab1");
        typeAndLeave("Base_Pay_Calc", "1e308");
        QCOMPARE(f->infos.last(), QString("Value not accepted: Base Pay takes amounts from -999,999,999.99 to "
                                          "999,999,999.99."));
        QVERIFY(form.isBlank("Base_Pay_Calc"));
    }

    // The focused field shows the year in four digits, so editing the day leaves the
    // century alone; a two-digit year of birth lies in the past.
    void aDateOfBirthKeepsItsCentury() {
        host::services().setAsOf(QDate(2026, 12, 23));
        auto& form = open();
        showPanel("Personal_Tab");
        QCOMPARE(line("DOB")->text(), QString("06/15/45"));
        // A click past the end of the text puts the caret there: the day is five keys back.
        QTest::mouseClick(line("DOB"), Qt::LeftButton, {}, QPoint(line("DOB")->width() - 3, line("DOB")->height() / 2));
        QCOMPARE(line("DOB")->text(), QString("06/15/1945"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(line("DOB"), Qt::Key_Left);
        QTest::keyClick(line("DOB"), Qt::Key_Backspace);
        QTest::keyClicks(line("DOB"), "6");
        QTest::keyClick(line("DOB"), Qt::Key_Tab);
        QCOMPARE(form.value("DOB").toDate(), QDate(1945, 6, 16));
        QCOMPARE(line("DOB")->text(), QString("06/16/45"));
        typeAndLeave("DOB", "12/24/26");  // tomorrow, a century ago
        QCOMPARE(form.value("DOB").toDate(), QDate(1926, 12, 24));
        typeAndLeave("EOD", "6/15/45");  // any other date: the century nearest today
        QCOMPARE(form.value("EOD").toDate(), QDate(2045, 6, 15));
        typeAndLeave("EOD", "6/15/1945");
        QCOMPARE(form.value("EOD").toDate(), QDate(1945, 6, 15));
        QVERIFY(f->infos.isEmpty());
    }

    void aHistoryDateTakesAnyYearFrom1900To2099_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2050") << "07012050" << QDate(2050, 7, 1) << "07/01/50";
        QTest::newRow("2099") << "12312099" << QDate(2099, 12, 31) << "12/31/99";
        QTest::newRow("1900") << "01011900" << QDate(1900, 1, 1) << "01/01/00";
        QTest::newRow("50 in 1998: 1950") << "070150" << QDate(1950, 7, 1) << "07/01/50";
        QTest::newRow("47 in 1998: 2047") << "070147" << QDate(2047, 7, 1) << "07/01/47";
    }
    void aHistoryDateTakesAnyYearFrom1900To2099() {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QFETCH(QString, shown);
        auto& form = open();
        showPanel("Salary_tab");
        typeInCell(1, 0, typed);
        QVERIFY(f->infos.isEmpty());
        QCOMPARE(form.cursor().historyValue(1, "Date_History").toDate(), stored);
        QCOMPARE(cellShown(1, 0), shown);
        // Opened again, the cell shows the four-digit year, and left as it is keeps the day.
        auto* t = history();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 0)).center());
        QTest::keyClick(t, Qt::Key_F2);
        QVERIFY(openCell());
        QCOMPARE(openCell()->text(), stored.toString("MM/dd/yyyy"));
        QTest::keyClick(openCell(), Qt::Key_Tab);
        QCOMPARE(form.cursor().historyValue(1, "Date_History").toDate(), stored);
    }

    void theCalculatorsDayFieldsTakeFourDigitYears() {
        auto& form = open();
        showPanel("Salary_tab1");
        QTest::mouseClick(line("Start_Day_Calc"), Qt::LeftButton);
        line("Start_Day_Calc")->home(false);
        QTest::keyClicks(line("Start_Day_Calc"), "03022060");
        QTest::keyClick(line("Start_Day_Calc"), Qt::Key_Tab);
        QVERIFY(f->infos.isEmpty());
        QCOMPARE(form.value("Start_Day_Calc").toDate(), QDate(2060, 3, 2));
        QCOMPARE(line("Start_Day_Calc")->inputMask(), QString("99\\-99\\-99;_"));
        QTest::mouseClick(line("Start_Day_Calc"), Qt::LeftButton);
        QCOMPARE(line("Start_Day_Calc")->text(), QString("03-02-2060"));
    }
};

QTEST_MAIN(TestTypedValues)
#include "test_typed_values.moc"
