/*
 * Builds a due report for one employee in a test store and checks it in both written forms. Each
 * data row supplies a pay schedule or none, and the CSV tail expected on the step line and on the
 * grade line. The slot fills the store, builds the report once, then reads it back as CSV through
 * csvOf and as JSON through linesOf, so both writers are held to the same prices.
 */
#include "reports/due_report.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace salary;

// A due step increase is priced by the pay schedule given, and left unpriced without
// one: the rate after it, and what it adds to the pay to September 30. Due Wednesday,
// April 1, 1998: 131 workdays to September 30 at 181.20 (47,271.00 a year) in place
// of 100.00, 81.20 more a day.
class TestDueReport : public QObject {
    Q_OBJECT

    static QString csvOf(const reports::DueReport& report) {
        QByteArray text;
        QString error;
        // The comma operator drops append's result, so the callback answers true and the writer
        // goes on.
        if (!reports::writeDueCsv(report, [&text](QByteArrayView b) { return text.append(b), true; }, &error))
            qWarning("%s", qPrintable(error));
        return QString::fromUtf8(text);
    }
    static QJsonArray linesOf(const reports::DueReport& report) {
        QByteArray text;
        QString error;
        if (!reports::writeDueJson(report, [&text](QByteArrayView b) { return text.append(b), true; }, &error))
            qWarning("%s", qPrintable(error));
        return QJsonDocument::fromJson(text).object().value("lines").toArray();
    }
    static rules::PaySchedule schedule(const std::string& grade) {
        using namespace std::chrono;
        std::vector<rules::ScheduleProblem> problems;
        // The yearly rate is in cents: 4727100 comes out as 47271.00. The row is for step 4, the
        // one after the employee's step 3 below.
        return *rules::PaySchedule::Make({{grade, 4, 1997y / January / 1, 4727100, 52}}, &problems);
    }

private slots:
    void thePayScheduleGivesTheRateAfterAndItsCost_data() {
        QTest::addColumn<std::optional<rules::PaySchedule>>("given");
        QTest::addColumn<QString>("step");   // the step line's CSV from its rate on
        QTest::addColumn<QString>("grade");  // the grade line's
        // The schedule's grade is 7 and the employee's is 07, so a leading zero must not keep the
        // two apart.
        QTest::newRow("by the schedule") << std::optional(schedule("7")) << "30000.00,47271.00,10637.20"
                                         << "30000.00,,";
        QTest::newRow("without a schedule") << std::optional<rules::PaySchedule>() << "30000.00,,"
                                            << "30000.00,,";
        QTest::newRow("a schedule without the grade")
            << std::optional(schedule("9")) << "30000.00,," << "30000.00,,";
    }
    void thePayScheduleGivesTheRateAfterAndItsCost() {
        QFETCH(std::optional<rules::PaySchedule>, given);
        QFETCH(QString, step);
        QFETCH(QString, grade);
        testing::TestStore data;
        data.addEmployee("A", {{"DATE_NEXT_step", QDate(1998, 4, 1)}, {"DATE_this_step", QDate(1997, 4, 1)},
                               {"Date_next_grade", QDate(1998, 5, 1)}, {"PAY_GRADE", "07"}, {"PAY_STEP", "3"}});
        data.addHistory("A", QDate(1997, 6, 2), {{"Salary_History", 30000.0}, {"PerDay", 100.0}, {"Org_Code", "0010"}});
        reports::DueReport report;
        QString error;
        // An empty PriceIncrease stands for no schedule; the {} before it leaves out the progress
        // callback.
        QVERIFY(reports::buildDueReport(*data.store, QDate(1998, 3, 16), 90, &report, &error, {},
                                        given ? reports::priceBySchedule(*given) : reports::PriceIncrease()));
        const QStringList csv = csvOf(report).split("\r\n");
        const QString all = csv.join('\n');
        // value() gives an empty string past the end, so a CSV that is too short fails here with
        // its text printed. From March 16, April 1 is 16 days off and May 1 is 46.
        QVERIFY2(csv.value(1).startsWith("1998-04-01,false,16,step,") && csv.value(1).endsWith(step), qPrintable(all));
        QVERIFY2(csv.value(2).startsWith("1998-05-01,false,46,grade,") && csv.value(2).endsWith(grade), qPrintable(all));
        const QJsonObject first = linesOf(report).first().toObject();
        // A key left out would read as undefined, not as null, so an unpriced line must carry
        // rate_after as an explicit null.
        QCOMPARE(first.value("rate_after").isNull(), step.endsWith(",,"));
        QCOMPARE(first.value("increase_cost").toDouble(), step.endsWith(",,") ? 0.0 : 10637.2);
    }
};

QTEST_MAIN(TestDueReport)
#include "test_due_report.moc"
