/*
 * Checks that pay for a date range is the hourly rate times eight hours for each workday, both end
 * dates included, and that the result is left unrounded.
 */
#include "rules/pay_period.h"

#include "exact.h"

#include <QtTest>

#include <cmath>

namespace salary::rules {

using namespace std::chrono;

class TestPayPeriod : public QObject {
    Q_OBJECT
private slots:
    void paysEightHoursOfEachWorkdayUnrounded()
    {
        // Ten workdays at 160.00, which is 20.00 an hour: the yearly 41740.00 divided by 2087
        // hours.
        QCOMPARE(CalcPayPeriod(41740.00, 1998y / March / 2, 1998y / March / 13), 1600.00);
        const double pay = CalcPayPeriod(50000.00, 1998y / March / 2, 1998y / March / 13);
        // 50000.00 / 2087 x 80 hours; a result already rounded to cents would fail both checks.
        QVERIFY(std::abs(pay - 1916.626736) < 1e-6);
        QVERIFY(pay != 1916.63);
    }

    void rangesWithoutWorkdaysPayNothing()
    {
        QCOMPARE(CalcPayPeriod(41740.00, 1998y / March / 11, 1998y / March / 11), 160.00);  // one Wednesday
        COMPARE_EXACTLY(CalcPayPeriod(41740.00, 1998y / March / 14, 1998y / March / 14), 0);  // a Saturday
        COMPARE_EXACTLY(CalcPayPeriod(41740.00, 1998y / March / 14, 1998y / March / 15), 0);  // a weekend
        COMPARE_EXACTLY(CalcPayPeriod(41740.00, 1998y / March / 13, 1998y / March / 2), 0);   // reversed
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestPayPeriod)
#include "test_pay_period.moc"
