/*
 * Checks how pay changes are planned from a schedule and one employee's records, and what the next
 * step increase costs up to September 30. Small builders make the schedule, the salary and
 * personal records and the history; the tests pass these to planStepIncreases, planScheduleChange
 * or nextIncreaseCost and inspect the returned plan. A step plan holds one history insert for each
 * increase, followed by one update of the salary record, while a schedule change plans just the
 * insert. The expected values depend on the dates in the builders, so changing a shared date or
 * rate affects several tests.
 */
#include "calc/increase_cost.h"
#include "calc/step_increases.h"

#include "model/date_values.h"

#include <QtTest>

namespace salary::calc {

using namespace std::chrono;
using model::Record;
using model::RowChange;
using model::TableId;

namespace {

// Grade 07 pays rates[step - 1] from 2020 on, 52 weeks a step, step 4 the top one.
rules::PaySchedule Schedule(std::int64_t step2Cents = 4727100)
{
    std::vector<rules::ScheduleProblem> problems;
    // Step 4 has two rates, 52,000.00 from January 5, 2020 and 53,000.00 from January 7, 2024, so
    // tests can tell which one a day picks. The last number is the wait in weeks, 0 where no step
    // follows. The result is dereferenced unchecked, so the rows must form a schedule that Make
    // accepts.
    return *rules::PaySchedule::Make({{"07", 1, 2020y / January / 5, 4500000, 52},
                                      {"07", 2, 2020y / January / 5, step2Cents, 52},
                                      {"07", 3, 2020y / January / 5, 5000000, 52},
                                      {"07", 4, 2020y / January / 5, 5200000, 0},
                                      {"07", 4, 2024y / January / 7, 5300000, 0}},
                                     &problems);
}

Record Salary(const QString& step, QDate thisStep, QDate nextStep)
{
    Record r = Record::blank(TableId::Salary);
    r.setValue("NAME", "DOE JANE");
    r.setValue("PAY_GRADE", "07");
    r.setValue("PAY_STEP", step);
    r.setValue("DATE_this_step", thisStep);
    // An invalid date is stored as a null value, so {} stands for a record with no next step date.
    r.setValue("DATE_NEXT_step", nextStep.isValid() ? QVariant(nextStep) : QVariant());
    r.setValue("POSITION", "CLERK");
    return r;
}

Record Personal(QDate dos)
{
    Record r = Record::blank(TableId::Salpers);
    r.setValue("NAME", "DOE JANE");
    r.setValue("DOS", dos.isValid() ? QVariant(dos) : QVariant());
    return r;
}

Record History(QDate day, double perDay, const QString& pd)
{
    Record r = Record::blank(TableId::Salhist);
    r.setValue("NAME", "DOE JANE");
    r.setValue("Date_History", day);
    // The annual figure is worked back from the daily one: 172.50 * 2087 / 8 gives 45,000.9375. It
    // is left unrounded, unlike the planned rows, whose amounts are checked to the cent.
    r.setValue("Salary_History", perDay * 2087 / 8);
    r.setValue("PerDay", perDay);
    r.setValue("PD#", pd);
    r.setValue("Fund_Code", "F");
    // The code is cut from pd, PD-O for PD-OLD and PD-L for PD-LATER, so a test can see which
    // history row a value was copied from.
    r.setValue("Program_Code", pd.left(4));
    r.setValue("Org_Code", "ORG1");
    return r;
}

// Two rows: the one before March 2021 and one long after.
std::vector<Record> TwoRows()
{
    return {History(QDate(2020, 3, 2), 172.50, "PD-OLD"), History(QDate(2030, 1, 6), 300.00, "PD-LATER")};
}

// Uses == because QCOMPARE on doubles allows a small relative difference. Seventeen digits in the
// message are enough to tell any two doubles apart. A failure returns from this helper alone: the
// test is marked as failed, but its slot runs on.
void CompareExactly(const QVariant& actual, double expected, const char* field)
{
    QVERIFY2(actual.toDouble() == expected, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                           .arg(QLatin1String(field))
                                                           .arg(actual.toDouble(), 0, 'g', 17)
                                                           .arg(expected, 0, 'g', 17)));
}

}  // namespace

class TestStepRows : public QObject {
    Q_OBJECT
private slots:
    void eachIncreaseIsARowOfItsDayAndTheStepFieldsFollowTheLast()
    {
        const Record salary = Salary("01", QDate(2020, 3, 2), QDate(2021, 3, 1));
        const Record personal = Personal({});
        // The first increase is due March 1, 2021. Fifty-two weeks are 364 days, so the second
        // falls on February 28, 2022, one day before the plan's last day. The third would fall on
        // February 27, 2023, which is too late, so two inserts and one update remain.
        const StepIncreasePlan plan = planStepIncreases(Schedule(), salary, &personal, TwoRows(), 2022y / March / 1);
        QCOMPARE(plan.due.Due.size(), std::size_t{2});
        QVERIFY(!plan.due.Refusal);
        QCOMPARE(plan.changes.size(), std::size_t{3});

        const Record& first = plan.changes[0].after;
        QCOMPARE(plan.changes[0].kind, RowChange::Kind::Insert);
        QCOMPARE(first.table, TableId::Salhist);
        QCOMPARE(first.value("NAME").toString(), QStringLiteral("DOE JANE"));
        QCOMPARE(first.value("Date_History").toDate(), QDate(2021, 3, 1));
        CompareExactly(first.value("Salary_History"), 47271.00, "Salary_History");
        CompareExactly(first.value("PerDay"), 181.20, "PerDay");
        // The codes come from the row of March 2, 2020, the latest one before the increase. The
        // row of 2030 is later than the increase and must not be used, even though it is last in
        // the list.
        QCOMPARE(first.value("PD#").toString(), QStringLiteral("PD-OLD"));
        QCOMPARE(first.value("Program_Code").toString(), QStringLiteral("PD-O"));
        QCOMPARE(first.value("Fund_Code").toString(), QStringLiteral("F"));
        QCOMPARE(first.value("Org_Code").toString(), QStringLiteral("ORG1"));
        QVERIFY(first.value("Award_Amount").isNull());
        QVERIFY(first.value("Total_Paid").isNull());
        QCOMPARE(first.value("Remarks").toString(), QStringLiteral("Step increase to step 02"));

        const Record& second = plan.changes[1].after;
        QCOMPARE(second.value("Date_History").toDate(), QDate(2022, 2, 28));
        CompareExactly(second.value("Salary_History"), 50000.00, "Salary_History");
        QCOMPARE(second.value("PD#").toString(), QStringLiteral("PD-OLD"));

        const RowChange& update = plan.changes[2];
        QCOMPARE(update.kind, RowChange::Kind::Update);
        QCOMPARE(update.before, salary);
        // Starting from a copy and changing three fields also proves that the update leaves the
        // rest of the record alone.
        Record expected = salary;
        expected.setValue("PAY_STEP", "03");
        expected.setValue("DATE_this_step", QDate(2022, 2, 28));
        expected.setValue("DATE_NEXT_step", QDate(2023, 2, 27));
        QCOMPARE(update.after, expected);
    }

    void theTopStepLeavesNoNextStepDate()
    {
        const Record salary = Salary("3", QDate(2023, 3, 6), QDate(2024, 3, 4));
        // The increase is due March 4, 2024, after the newer step 4 rate took effect, so the row
        // carries 53,000.00 and not 52,000.00. Although the plan runs to 2030, nothing follows the
        // top step. A null personal record is accepted and refuses nothing.
        const StepIncreasePlan plan = planStepIncreases(Schedule(), salary, nullptr, TwoRows(), 2030y / March / 4);
        QCOMPARE(plan.changes.size(), std::size_t{2});
        CompareExactly(plan.changes[0].after.value("Salary_History"), 53000.00, "Salary_History");
        const Record& after = plan.changes[1].after;
        // The step keeps the width it had: "3" becomes "4" here, while "01" becomes "03" in the
        // test above.
        QCOMPARE(after.value("PAY_STEP").toString(), QStringLiteral("4"));
        QCOMPARE(after.value("DATE_this_step").toDate(), QDate(2024, 3, 4));
        QVERIFY(after.value("DATE_NEXT_step").isNull());
    }

    void aRefusedIncreaseChangesNothing()
    {
        const Record salary = Salary("01", QDate(2020, 3, 2), QDate(2021, 3, 1));
        // Separation one day before the due day of March 1, 2021 is enough for a refusal, and the
        // salary record then gets no update either.
        const Record personal = Personal(QDate(2021, 2, 28));
        const StepIncreasePlan plan = planStepIncreases(Schedule(), salary, &personal, TwoRows(), 2022y / March / 1);
        QVERIFY(plan.changes.empty());
        QVERIFY(plan.due.Refusal);
        QCOMPARE(plan.due.Refusal->Reason, rules::StepRefusalReason::SeparatedBefore);
        // One day before the due day there is nothing to plan yet.
        QVERIFY(planStepIncreases(Schedule(), salary, nullptr, TwoRows(), 2021y / February / 28).changes.empty());
    }

    void everyRateOfARowIsExactToTheCent_data()
    {
        QTest::addColumn<qint64>("annual");
        QTest::addColumn<double>("perHr");
        QTest::addColumn<double>("perDay");
        QTest::addColumn<double>("perWeek");
        QTest::addColumn<double>("perPeriod");
        QTest::newRow("47,271.00") << qint64{4727100} << 22.65 << 181.20 << 906.01 << 1812.02;
        // Each rate is rounded from the annual amount, not from another rounded rate. 50,000.00 *
        // 8 / 2087 is 191.6627, so 191.66 a day, whereas 8 times the rounded 23.96 would give
        // 191.68. Likewise the period is 1,916.63, not twice 958.31.
        QTest::newRow("50,000.00") << qint64{5000000} << 23.96 << 191.66 << 958.31 << 1916.63;
        QTest::newRow("33,333.33") << qint64{3333333} << 15.97 << 127.78 << 638.88 << 1277.75;
        QTest::newRow("99,999.99") << qint64{9999999} << 47.92 << 383.33 << 1916.63 << 3833.25;
        QTest::newRow("123,456.78") << qint64{12345678} << 59.16 << 473.24 << 2366.21 << 4732.41;
    }
    void everyRateOfARowIsExactToTheCent()
    {
        QFETCH(qint64, annual);
        QFETCH(double, perHr);
        QFETCH(double, perDay);
        QFETCH(double, perWeek);
        QFETCH(double, perPeriod);
        const Record salary = Salary("1", QDate(2023, 3, 6), QDate(2024, 3, 4));
        // The chosen amount is the rate of step 2. One plan reaches it by an increase from step 1,
        // the other by the schedule's start for someone already on step 2, and both must give the
        // same rates. The increase is due on the plan's last day, so that day counts.
        const StepIncreasePlan increase = planStepIncreases(Schedule(annual), salary, nullptr, {}, 2024y / March / 4);
        const ScheduleChangePlan change =
            planScheduleChange(Schedule(annual), Salary("2", {}, {}), nullptr, {}, 2020y / January / 5);
        QCOMPARE(increase.changes.size(), std::size_t{2});
        QCOMPARE(change.changes.size(), std::size_t{1});
        for (const Record* row : {&increase.changes[0].after, &change.changes[0].after}) {
            CompareExactly(row->value("Salary_History"), static_cast<double>(annual) / 100, "Salary_History");
            CompareExactly(row->value("PerHr"), perHr, "PerHr");
            CompareExactly(row->value("PerDay"), perDay, "PerDay");
            CompareExactly(row->value("PerWeek"), perWeek, "PerWeek");
            CompareExactly(row->value("PerPeriod"), perPeriod, "PerPeriod");
            QVERIFY(row->value("PD#").isNull());  // no earlier row to take it from
        }
    }

    void aScheduleChangeIsOneRowOfItsDay()
    {
        const std::vector<Record> history = TwoRows();
        const ScheduleChangePlan plan =
            planScheduleChange(Schedule(), Salary("04", {}, {}), nullptr, history, 2024y / January / 7);
        QCOMPARE(plan.changes.size(), std::size_t{1});
        const Record& row = plan.changes[0].after;
        QCOMPARE(row.value("Date_History").toDate(), QDate(2024, 1, 7));
        CompareExactly(row.value("Salary_History"), 53000.00, "Salary_History");
        QCOMPARE(row.value("PD#").toString(), QStringLiteral("PD-OLD"));
        QCOMPARE(row.value("Remarks").toString(), QStringLiteral("Pay schedule of 2024-01-07"));

        // The schedule has no new rate for step 03 on this day, so there is no row to write.
        QVERIFY(planScheduleChange(Schedule(), Salary("03", {}, {}), nullptr, history, 2024y / January / 7).changes.empty());
        const Record separated = Personal(QDate(2024, 1, 6));
        const ScheduleChangePlan refused =
            planScheduleChange(Schedule(), Salary("04", {}, {}), &separated, history, 2024y / January / 7);
        QVERIFY(refused.changes.empty());
        QCOMPARE(refused.change.Refusal->Reason, rules::StepRefusalReason::SeparatedBefore);
    }

    void theNextIncreaseCostsItsDaysToSeptember30_data()
    {
        QTest::addColumn<QDate>("dos");
        QTest::addColumn<bool>("withHistory");
        QTest::addColumn<int>("workdays");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<qint64>("added");  // -1: no rate before
        // Due Monday, September 2, 2024 at 47,271.00: 181.20 a day for 21 workdays,
        // 8.70 a day more than the 172.50 paid before.
        QTest::newRow("to September 30") << QDate() << true << 21 << qint64{380520} << qint64{18270};
        // The day of separation is still paid: Monday, September 2 to Friday, September 13 is 10
        // workdays, at 181.20 and 8.70 a day. Workdays are plain weekdays; September 2, 2024 is
        // Labor Day and is counted.
        QTest::newRow("separated before September 30") << QDate(2024, 9, 13) << true << 10 << qint64{181200} << qint64{8700};
        QTest::newRow("separated on the due day") << QDate(2024, 9, 2) << true << 1 << qint64{18120} << qint64{870};
        QTest::newRow("no rate before") << QDate() << false << 21 << qint64{380520} << qint64{-1};
    }
    void theNextIncreaseCostsItsDaysToSeptember30()
    {
        QFETCH(QDate, dos);
        QFETCH(bool, withHistory);
        QFETCH(int, workdays);
        QFETCH(qint64, cost);
        QFETCH(qint64, added);
        const Record salary = Salary("01", QDate(2023, 9, 4), QDate(2024, 9, 2));
        const Record personal = Personal(dos);
        std::optional<rules::StepRefusal> refusal;
        const auto next = nextIncreaseCost(Schedule(), salary, &personal, withHistory ? TwoRows() : std::vector<Record>{},
                                           &refusal);
        QVERIFY(next);
        QVERIFY(!refusal);
        QCOMPARE(next->increase.Due, 2024y / September / 2);
        QCOMPARE(next->increase.Step, 2);
        QCOMPARE(next->rates, RatesFromSalary(4727100));
        QCOMPARE(next->through, dos.isValid() ? model::toYmd(dos) : 2024y / September / 30);
        QCOMPARE(next->workdays, workdays);
        QCOMPARE(next->costCents, cost);
        QCOMPARE(next->addedCents.value_or(-1), added);
    }

    void noNextIncreaseSaysWhy()
    {
        std::optional<rules::StepRefusal> refusal;
        // The top step has no step above it, so a next step date on the record leads to a refusal,
        // not to a cost.
        QVERIFY(!nextIncreaseCost(Schedule(), Salary("04", {}, QDate(2024, 9, 2)), nullptr, {}, &refusal));
        QCOMPARE(refusal->Reason, rules::StepRefusalReason::NotCovered);
        // Without a next step date there is nothing to refuse. The variable still holds the
        // refusal from the call before, so this also checks that the function clears it.
        QVERIFY(!nextIncreaseCost(Schedule(), Salary("04", {}, {}), nullptr, {}, &refusal));
        QVERIFY(!refusal);
    }
};

}  // namespace salary::calc

// The tests run without an application object, so code called from them must not need one.
QTEST_APPLESS_MAIN(salary::calc::TestStepRows)
#include "test_step_rows.moc"
