/*
 * Feeds small CSV texts held in memory to readPaySchedule and checks either the rows that come
 * back or the error strings it reports. Read puts the bytes behind a QBuffer, so no file on disk
 * is needed. Accepted input is compared row by row. Refused input must yield an empty optional,
 * and a data table pairs each such file with its complete list of messages, so the wording, order
 * and number of messages are all fixed by these tests. A change to a message in the reader
 * therefore needs the same change here.
 */
#include "model/exchange/pay_schedule_csv.h"

#include <QBuffer>
#include <QtTest>

namespace salary::exchange {

using namespace std::chrono;

namespace {

const QByteArray kHeader = "grade,step,effective_date,annual_rate,waiting_weeks\n";

// Takes the bytes by value because QBuffer needs a modifiable QByteArray that stays alive while it
// is read.
std::optional<rules::PaySchedule> Read(QByteArray bytes, QStringList* errors)
{
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    return readPaySchedule(file, errors);
}

}  // namespace

class TestPayScheduleCsv : public QObject {
    Q_OBJECT
private slots:
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows: joined to the next literal, \xBF would swallow the A of "Annual".
    void aSpreadsheetsFileReads()
    {
        // A byte order mark, CRLF, semicolons, the columns in another order and spelled
        // otherwise, quoted cells, spaces around values and an empty line.
        const QByteArray file = "\xEF\xBB\xBF" "Annual Rate;Grade;STEP;Effective Date;waiting_weeks\r\n"
                                "\"47271.5\";07;1;2024-01-07;52\r\n"
                                "\r\n"
                                " 48000 ; gs ; 02 ;2024-02-29; 0\r\n";
        QStringList errors;
        const auto schedule = Read(file, &errors);
        QVERIFY2(schedule, qPrintable(errors.join(u'\n')));
        // Two rows, not three: the empty line between them makes no row.
        QCOMPARE(schedule->Rows().size(), std::size_t{2});
        // The rate is held in hundredths: 47271.5 becomes 4727150, the single decimal counting as
        // 50. The grade stays text and keeps its leading zero.
        QCOMPARE(schedule->Rows()[0], (rules::PayScheduleRow{"07", 1, 2024y / January / 7, 4727150, 52}));
        // The step is a number, so 02 compares equal to 2, and 29 February is accepted because
        // 2024 is a leap year.
        QCOMPARE(schedule->Rows()[1], (rules::PayScheduleRow{"gs", 2, 2024y / February / 29, 4800000, 0}));
    }

    void badInputIsNamedByLineAndColumn_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("no calendar day") << kHeader + "07,1,2024-02-30,47271.00,52\n"
                                         << QStringList{"line 2, column 3 (effective_date): the value is no date of the "
                                                        "form YYYY-MM-DD (value \"2024-02-30\")"};
        QTest::newRow("a date written otherwise")
            << kHeader + "07,1,01/07/2024,47271.00,52\n"
            << QStringList{"line 2, column 3 (effective_date): the value is no date of the form YYYY-MM-DD "
                           "(value \"01/07/2024\")"};
        // A minus sign does not make the cell unreadable as an amount, so it gets a message of its
        // own that leaves out the value.
        QTest::newRow("negative amount") << kHeader + "07,1,2024-01-07,-47271.00,52\n"
                                         << QStringList{"line 2, column 4 (annual_rate): the annual rate is negative"};
        const QString noAmount = "line 2, column 4 (annual_rate): the value is no amount like 47271.00 (digits, a point "
                                 "and at most two decimals) (value \"%1\")";
        QTest::newRow("amount not a number") << kHeader + "07,1,2024-01-07,abc,52\n" << QStringList{noAmount.arg("abc")};
        // The quotes keep the comma inside the cell. Without them the row would split into six
        // cells and fail on its cell count instead.
        QTest::newRow("amount with a thousands comma")
            << kHeader + "07,1,2024-01-07,\"47,271.00\",52\n" << QStringList{noAmount.arg("47,271.00")};
        // A third decimal is refused, not rounded to a whole hundredth.
        QTest::newRow("amount with three decimals")
            << kHeader + "07,1,2024-01-07,47271.005,52\n" << QStringList{noAmount.arg("47271.005")};
        QTest::newRow("amount too long")
            << kHeader + "07,1,2024-01-07,12345678901234,52\n" << QStringList{noAmount.arg("12345678901234")};
        // 521 is the first number above the range, so this case fixes the upper bound.
        QTest::newRow("waiting weeks 521")
            << kHeader + "07,1,2024-01-07,47271.00,521\n"
            << QStringList{"line 2, column 5 (waiting_weeks): the waiting weeks are not a number from 0 to 520"};
        QTest::newRow("waiting weeks negative")
            << kHeader + "07,1,2024-01-07,47271.00,-1\n"
            << QStringList{"line 2, column 5 (waiting_weeks): the waiting weeks are not a number from 0 to 520"};
        // 52.5 fails as a whole number before the range matters, so its message quotes the value,
        // unlike those for 521 and -1.
        QTest::newRow("waiting weeks not whole")
            << kHeader + "07,1,2024-01-07,47271.00,52.5\n"
            << QStringList{"line 2, column 5 (waiting_weeks): the value is no whole number (value \"52.5\")"};
        QTest::newRow("step 100") << kHeader + "07,100,2024-01-07,47271.00,52\n"
                                  << QStringList{"line 2, column 2 (step): the step is not a number from 0 to 99"};
        QTest::newRow("grade of three") << kHeader + "077,1,2024-01-07,47271.00,52\n"
                                        << QStringList{"line 2, column 1 (grade): the grade is not one or two letters or digits"};
        // Both blank cells are reported, in column order: reading a row does not stop at its first
        // fault.
        QTest::newRow("blank cells") << kHeader + "07,,2024-01-07,,52\n"
                                     << QStringList{"line 2, column 2 (step): the value is blank",
                                                    "line 2, column 4 (annual_rate): the value is blank"};
        QTest::newRow("given twice, as 7 and 07")
            << kHeader + "07,1,2024-01-07,47271.00,52\n07,2,2024-01-07,48000.00,52\n\n7,1,2024-01-07,47000.00,52\n"
            << QStringList{"line 5: the grade, step and effective date are given twice, first on line 2"};
        QTest::newRow("faults on several lines, in the file's columns")
            << QByteArray("waiting_weeks,annual_rate,effective_date,step,grade\n52,x,2024-01-07,1,07\n"
                          "52,1.00,2024-01-07,1,07\n600,1.00,2024-13-01,2,07\n")
            << QStringList{"line 2, column 2 (annual_rate): the value is no amount like 47271.00 (digits, a point "
                           "and at most two decimals) (value \"x\")",
                           "line 4, column 3 (effective_date): the value is no date of the form YYYY-MM-DD "
                           "(value \"2024-13-01\")"};
        QTest::newRow("a row of four cells") << kHeader + "07,1,2024-01-07,47271.00\n"
                                             << QStringList{"line 2: the row has 4 cells where the header has 5"};
        // Faults tied to a position come first, from left to right, and the missing columns follow
        // in the schedule's own order.
        QTest::newRow("header: unknown, twice and missing")
            << QByteArray("grade,step,step,rate,waiting_weeks\n")
            << QStringList{"line 1, column 3: the column step is named twice",
                           "line 1, column 4: the header names no column of a pay schedule (value \"rate\") (its "
                           "columns are grade, step, effective_date, annual_rate, waiting_weeks)",
                           "line 1: the header has no column effective_date",
                           "line 1: the header has no column annual_rate"};
        QTest::newRow("empty file") << QByteArray()
                                    << QStringList{"the file is empty; it needs a header row naming the columns"};
        // The byte C0 can occur nowhere in UTF-8, and the fault is reported for the whole file,
        // without a line.
        QTest::newRow("not UTF-8") << kHeader + "\xC0,1,2024-01-07,47271.00,52\n"
                                   << QStringList{"the file is not UTF-8 text"};
    }
    void badInputIsNamedByLineAndColumn()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, errors);
        QStringList found;
        QVERIFY(!Read(file, &found));
        QCOMPARE(found, errors);
    }

    void aQuoteOutOfPlaceIsTheParsersError()
    {
        QStringList errors;
        // The quote opened before 47271.00 is never closed. The wording is left to the parser, so
        // only the count and the line number are checked.
        QVERIFY(!Read(kHeader + "07,1,2024-01-07,\"47271.00,52\n", &errors));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(u"line 2"), qPrintable(errors[0]));
    }
};

}  // namespace salary::exchange

QTEST_APPLESS_MAIN(salary::exchange::TestPayScheduleCsv)
#include "test_pay_schedule_csv.moc"
