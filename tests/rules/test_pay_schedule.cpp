/*
 * Checks how a pay schedule is built, ordered and searched. The lookup tests share the small
 * schedule from the fixture: InForce finds the latest row that has begun by a day, while
 * EffectiveOn wants the exact day. The other tests hand PaySchedule::Make rows it must refuse,
 * with the reason and position of each, and read and write the text form of a step.
 */
#include "rules/pay_schedule.h"

#include "schedule_fixture.h"

#include <QtTest>

namespace salary::rules {

using namespace std::chrono;

class TestPaySchedule : public QObject {
    Q_OBJECT
private slots:
    void inForceIsTheLatestRowEffectiveOnOrBeforeTheDay_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("d");
        // Cannot be confused with a real rate, since Make refuses negative ones.
        QTest::addColumn<qint64>("cents");  // -1: none in force
        QTest::newRow("before the first row") << "07" << 2 << 2020 << 1 << 4 << qint64{-1};
        // The first day counts: January 5 has the rate and January 4 has none. In the same way the
        // raise takes over on January 7, 2024 itself.
        QTest::newRow("on the first row's day") << "07" << 2 << 2020 << 1 << 5 << qint64{4100000};
        QTest::newRow("the day before the raise") << "07" << 2 << 2024 << 1 << 6 << qint64{4100000};
        QTest::newRow("on the raise's day") << "07" << 2 << 2024 << 1 << 7 << qint64{4300000};
        QTest::newRow("long after") << "07" << 2 << 2031 << 6 << 1 << qint64{4300000};
        // A raise belongs to its own step, so step 1 stays at 4000000 after step 2 has gone up.
        QTest::newRow("the step below keeps its rate") << "07" << 1 << 2031 << 6 << 1 << qint64{4000000};
        QTest::newRow("a step not in the schedule") << "07" << 5 << 2031 << 6 << 1 << qint64{-1};
        // Grades are matched in a normal form: 7 finds 07, and spaces and letter case do not
        // matter.
        QTest::newRow("grade without leading zero") << "7" << 3 << 2024 << 1 << 7 << qint64{4200000};
        QTest::newRow("grade in lower case, spaced") << " gs" << 99 << 2024 << 1 << 7 << qint64{9900000};
        QTest::newRow("a grade not in the schedule") << "08" << 2 << 2024 << 1 << 7 << qint64{-1};
        QTest::newRow("no grade") << "" << 2 << 2024 << 1 << 7 << qint64{-1};
    }
    void inForceIsTheLatestRowEffectiveOnOrBeforeTheDay()
    {
        QFETCH(QString, grade);
        QFETCH(int, step);
        QFETCH(int, y);
        QFETCH(int, m);
        QFETCH(int, d);
        QFETCH(qint64, cents);
        const PaySchedule schedule = testing::SmallSchedule();
        // The arguments run month, day, year, unlike the table's columns. The result is an
        // optional that is dereferenced unchecked, so each row must hold a real date.
        const Date day = *MakeDate(m, d, y);
        const PayScheduleRow* row = schedule.InForce(grade.toStdString(), step, day);
        // The row is tested for null first, since a grade or step that is not in the schedule, or
        // a day before its first row, gives no row.
        QCOMPARE(row ? row->AnnualCents : -1, cents);
        if (row)
            QVERIFY(row->Effective <= day);
    }

    // On January 8 the raise is in force but did not begin that day, so this lookup finds nothing
    // where InForce would return a row.
    void effectiveOnTakesTheExactDayOnly()
    {
        const PaySchedule schedule = testing::SmallSchedule();
        QVERIFY(schedule.EffectiveOn("07", 2, 2024y / January / 7));
        QVERIFY(!schedule.EffectiveOn("07", 2, 2024y / January / 8));
        QVERIFY(!schedule.EffectiveOn("07", 2, 2024y / January / 6));
    }

    void rowsAreOrderedByGradeStepAndDay()
    {
        const PaySchedule schedule = testing::SmallSchedule();
        const auto& rows = schedule.Rows();
        // Rows 1 and 2 are neighbours that differ in day, the earlier first; the last row has the
        // highest step, 99.
        QCOMPARE(rows.size(), std::size_t{7});
        QCOMPARE(rows[1].Effective, 2020y / January / 5);
        QCOMPARE(rows[2].Effective, 2024y / January / 7);
        QCOMPARE(rows.back().Step, 99);
    }

    void rowsThatCannotBeTakenAreNamed_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("weeks");
        // Held as an int, so the enum needs no metatype registration to be a column.
        QTest::addColumn<int>("fault");
        QTest::newRow("blank grade") << " " << 1 << qint64{100} << 52 << int(ScheduleFault::BadGrade);
        QTest::newRow("grade of three") << "ABC" << 1 << qint64{100} << 52 << int(ScheduleFault::BadGrade);
        QTest::newRow("grade with a sign") << "A-" << 1 << qint64{100} << 52 << int(ScheduleFault::BadGrade);
        QTest::newRow("step below 0") << "07" << -1 << qint64{100} << 52 << int(ScheduleFault::StepOutOfRange);
        QTest::newRow("step 100") << "07" << 100 << qint64{100} << 52 << int(ScheduleFault::StepOutOfRange);
        QTest::newRow("negative rate") << "07" << 3 << qint64{-1} << 52 << int(ScheduleFault::NegativeRate);
        QTest::newRow("weeks below 0") << "07" << 3 << qint64{100} << -1 << int(ScheduleFault::WaitingWeeksOutOfRange);
        // One past the limit. The second good row in the test has exactly 520 weeks and must be
        // accepted.
        QTest::newRow("weeks 521") << "07" << 3 << qint64{100} << 521 << int(ScheduleFault::WaitingWeeksOutOfRange);
        // The grade is put in its normal form before rows are compared, so 7 with the same step
        // and day repeats row 0.
        QTest::newRow("same as the first, as 7") << "7" << 1 << qint64{100} << 52 << int(ScheduleFault::Repeated);
    }
    void rowsThatCannotBeTakenAreNamed()
    {
        QFETCH(QString, grade);
        QFETCH(int, step);
        QFETCH(qint64, cents);
        QFETCH(int, weeks);
        QFETCH(int, fault);
        std::vector<ScheduleProblem> problems;
        // Two good rows stand before the one under test, so the single problem must name row 2,
        // and a repeated row has an earlier one to clash with.
        const auto schedule = PaySchedule::Make({{"07", 1, 2020y / January / 5, 4000000, 52},
                                                 {"07", 2, 2020y / January / 5, 4100000, 520},
                                                 {grade.toStdString(), step, 2020y / January / 5, cents, weeks}},
                                                &problems);
        QVERIFY(!schedule);
        QCOMPARE(problems.size(), std::size_t{1});
        QCOMPARE(problems[0].Row, std::size_t{2});
        QCOMPARE(int(problems[0].Fault), fault);
        // For a repeated row this is the row it repeats; for the other faults it is expected to be
        // 0 as well.
        QCOMPARE(problems[0].FirstRow, std::size_t{0});
        QVERIFY(!ScheduleFaultText(problems[0].Fault).empty());
        // A caller that asks only whether the rows make a schedule gets the same answer.
        QVERIFY(!PaySchedule::Make({{grade.toStdString(), step, 2020y / January / 5, cents, weeks}}, nullptr) ||
                fault == int(ScheduleFault::Repeated));
    }

    void stepsReadAndWriteAsPayStepHoldsThem_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("number");  // -1: no step
        // Empty for text that is not a step, and not compared in that case.
        QTest::addColumn<QString>("next");
        QTest::newRow("one digit") << "3" << 3 << "4";
        QTest::newRow("two digits") << "03" << 3 << "04";
        // The space is ignored when reading, and the next step takes two digits because 10 needs
        // them.
        QTest::newRow("spaced") << " 9" << 9 << "10";
        QTest::newRow("two digits to ten") << "09" << 9 << "10";
        QTest::newRow("98") << "98" << 98 << "99";
        QTest::newRow("three digits") << "100" << -1 << "";
        QTest::newRow("a letter") << "3a" << -1 << "";
        QTest::newRow("a sign") << "-3" << -1 << "";
        QTest::newRow("blank") << "" << -1 << "";
    }
    void stepsReadAndWriteAsPayStepHoldsThem()
    {
        QFETCH(QString, stored);
        QFETCH(int, number);
        QFETCH(QString, next);
        const std::optional<int> step = StepNumber(stored.toStdString());
        QCOMPARE(step.value_or(-1), number);
        if (step)
            QCOMPARE(QString::fromStdString(StepText(*step + 1, stored.toStdString())), next);
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestPaySchedule)
#include "test_pay_schedule.moc"
