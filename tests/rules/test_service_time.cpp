#include "rules/service_time.h"

#include "date_text.h"

#include <QtTest>

#include <random>

namespace salary::rules {

using namespace std::chrono;
using testing::DateText;

struct ServiceCase {
    Date eod, today;
    int years = 0, months = 0, days = 0;
};

}  // namespace salary::rules

Q_DECLARE_METATYPE(salary::rules::ServiceCase)

namespace salary::rules {

// Counting by walking the calendar and watching for the entry day and month,
// which is exact whenever every month has the entry day.
ServiceTime WalkServiceTime(Date eod, Date today)
{
    ServiceTime t;
    for (sys_days d = sys_days{eod} + days{1}; d <= sys_days{today}; d += days{1}) {
        const Date day{d};
        if (day.month() == eod.month() && day.day() == eod.day())
            ++t.WorkYear;
    }
    const Date yearAnniversary{eod.year() + years{t.WorkYear}, eod.month(), eod.day()};
    for (sys_days d = sys_days{yearAnniversary} + days{1}; d <= sys_days{today}; d += days{1})
        if (Date{d}.day() == eod.day())
            ++t.WorkMonth;
    const Date monthAnniversary = yearAnniversary + months{t.WorkMonth};
    for (sys_days d{monthAnniversary}; d <= sys_days{today}; d += days{1})
        ++t.WorkDay;
    return t;
}

class TestServiceTime : public QObject {
    Q_OBJECT
private slots:
    void calcServiceTime_data()
    {
        QTest::addColumn<ServiceCase>("c");
        const auto row = [](ServiceCase c) {
            QTest::addRow("EOD %s, today %s", DateText(c.eod).c_str(), DateText(c.today).c_str()) << c;
        };
        // Entry days every month has.
        row({1990y / June / 15, 1998y / March / 16, 7, 9, 2});
        row({1990y / March / 16, 1998y / March / 16, 8, 0, 1});
        row({1990y / November / 20, 1998y / November / 19, 7, 11, 31});
        row({1990y / November / 20, 1998y / November / 20, 8, 0, 1});
        row({1997y / December / 15, 1998y / January / 14, 0, 0, 31});
        row({1997y / December / 15, 1998y / January / 15, 0, 1, 1});
        row({1998y / March / 16, 1998y / March / 16, 0, 0, 1});
        row({1998y / April / 1, 1998y / March / 16, 0, 0, 0});
        // An anniversary in a short month falls on its last day.
        row({2000y / March / 31, 2001y / January / 5, 0, 9, 6});
        row({2001y / January / 30, 2001y / March / 5, 0, 1, 6});
        row({2000y / February / 29, 2001y / March / 1, 1, 0, 2});
        row({2000y / February / 29, 2002y / February / 28, 2, 0, 1});
        row({2000y / January / 31, 2000y / April / 5, 0, 2, 6});
        row({1999y / August / 31, 2000y / March / 1, 0, 6, 2});
        row({2000y / February / 29, 2004y / March / 1, 4, 0, 2});
        row({2000y / January / 31, 2005y / February / 15, 5, 0, 16});
        row({2000y / February / 29, 2001y / February / 27, 0, 11, 30});
        row({2000y / January / 31, 2000y / February / 29, 0, 1, 1});
    }

    void calcServiceTime()
    {
        QFETCH(ServiceCase, c);
        const ServiceTime t = CalcServiceTime(c.eod, c.today);
        QCOMPARE(t.WorkYear, c.years);
        QCOMPARE(t.WorkMonth, c.months);
        QCOMPARE(t.WorkDay, c.days);
    }

    void matchesTheCalendarWalkForEntryDaysOneToTwentyEight()
    {
        std::mt19937 rng(19900615);
        std::uniform_int_distribution<int> entryDay(0, 365 * 120);
        std::uniform_int_distribution<int> served(-40, 365 * 12);
        for (int i = 0; i < 3000; ++i) {
            sys_days eod = sys_days{1900y / January / 1} + days{entryDay(rng)};
            if (Date{eod}.day() > day{28})
                eod -= days{3};
            const Date today{eod + days{served(rng)}};
            const ServiceTime expected = WalkServiceTime(Date{eod}, today);
            const ServiceTime actual = CalcServiceTime(Date{eod}, today);
            const std::string range = DateText(Date{eod}) + " to " + DateText(today);
            QVERIFY2(actual.WorkYear == expected.WorkYear, range.c_str());
            QVERIFY2(actual.WorkMonth == expected.WorkMonth, range.c_str());
            QVERIFY2(actual.WorkDay == expected.WorkDay, range.c_str());
        }
    }

    void staysInRangeForEveryEntryDay()
    {
        // Every entry day of a leap and a common year, every today of the next six years.
        for (sys_days eod{1999y / January / 1}; eod <= sys_days{2000y / December / 31}; eod += days{1})
            for (sys_days today = eod; today <= eod + days{6 * 366}; today += days{7}) {
                const ServiceTime t = CalcServiceTime(Date{eod}, Date{today});
                if (!(t.WorkMonth >= 0 && t.WorkMonth <= 11 && t.WorkDay >= 1 && t.WorkDay <= 31))
                    QFAIL((DateText(Date{eod}) + " to " + DateText(Date{today})).c_str());
            }
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestServiceTime)
#include "test_service_time.moc"
