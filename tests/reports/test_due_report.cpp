#include "reports/due_report.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace salary;

// A due increase is priced by the pay schedule given, and left unpriced without one.
class TestDueReport : public QObject {
    Q_OBJECT

    static QString csvOf(const reports::DueReport& report) {
        QByteArray text;
        QString error;
        if (!reports::writeDueCsv(report, [&text](QByteArrayView b) { return text.append(b), true; }, &error))
            qWarning("%s", qPrintable(error));
        return QString::fromUtf8(text);
    }
    static QJsonObject firstLine(const reports::DueReport& report) {
        QByteArray text;
        QString error;
        if (!reports::writeDueJson(report, [&text](QByteArrayView b) { return text.append(b), true; }, &error))
            qWarning("%s", qPrintable(error));
        return QJsonDocument::fromJson(text).object().value("lines").toArray().first().toObject();
    }

private slots:
    void thePayScheduleGivesTheRateAfterAndItsCost_data() {
        QTest::addColumn<bool>("schedule");
        QTest::addColumn<QString>("csvEnd");
        QTest::newRow("with a schedule") << true << ",30000.00,30900.00,451.20";
        QTest::newRow("without") << false << ",30000.00,,";
    }
    void thePayScheduleGivesTheRateAfterAndItsCost() {
        QFETCH(bool, schedule);
        QFETCH(QString, csvEnd);
        testing::TestStore data;
        data.addEmployee("A", {{"DATE_NEXT_step", QDate(1998, 4, 1)}, {"PAY_GRADE", "07"}, {"PAY_STEP", "3"}});
        data.addHistory("A", QDate(1997, 6, 2), {{"Salary_History", 30000.0}, {"Org_Code", "0010"}});
        QDate asked;
        const reports::PriceIncrease price = [&asked](const reports::DueLine& l, const QDate& asOf) {
            asked = asOf;
            return std::optional(reports::IncreasePrice{*l.rateCents + 90000, 45120});
        };
        reports::DueReport report;
        QString error;
        QVERIFY(reports::buildDueReport(*data.store, QDate(1998, 3, 16), 90, &report, &error, {},
                                        schedule ? price : reports::PriceIncrease()));
        QCOMPARE(asked, schedule ? QDate(1998, 3, 16) : QDate());
        const QString csv = csvOf(report);
        QVERIFY2(csv.section("\r\n", 1, 1).endsWith(csvEnd), qPrintable(csv));
        const QJsonObject line = firstLine(report);
        QCOMPARE(line.value("rate_after").isNull(), !schedule);
        QCOMPARE(line.value("increase_cost").toDouble(), schedule ? 451.2 : 0.0);
        QCOMPARE(report.fiscalStop, QDate(1998, 9, 30));
    }
};

QTEST_MAIN(TestDueReport)
#include "test_due_report.moc"
