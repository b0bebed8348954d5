#include "rules/step_increase.h"

#include "date_text.h"
#include "schedule_fixture.h"

#include <QtTest>

namespace salary::rules {

using namespace std::chrono;

namespace {

std::optional<Date> DayOf(const QString& iso)
{
    if (iso.isEmpty())
        return std::nullopt;
    const QStringList p = iso.split(u'-');
    return MakeDate(p[1].toInt(), p[2].toInt(), p[0].toInt());
}

// "due step cents next; ..." and "refused: reason due step", one line to compare.
QString Text(const StepIncreases& r)
{
    QStringList parts;
    for (const StepIncrease& i : r.Due) {
        parts << QStringLiteral("%1 %2 %3 %4")
                     .arg(QString::fromStdString(testing::DateText(i.Due)))
                     .arg(i.Step)
                     .arg(i.DATE_this_step == i.Due ? i.AnnualCents : -1)
                     .arg(QString::fromStdString(testing::DateText(i.DATE_NEXT_step)));
    }
    if (r.Refusal)
        parts << QStringLiteral("refused %1 %2 %3")
                     .arg(int(r.Refusal->Reason))
                     .arg(QString::fromStdString(testing::DateText(r.Refusal->Due)))
                     .arg(r.Refusal->Step);
    return parts.join(u"; ");
}

QString Refused(StepRefusalReason reason, const char* due, int step)
{
    const Date d = *DayOf(QString::fromLatin1(due));
    return QStringLiteral("refused %1 %2 %3").arg(int(reason)).arg(QString::fromStdString(testing::DateText(d))).arg(step);
}

}  // namespace

class TestStepIncrease : public QObject {
    Q_OBJECT
private slots:
    void increasesFallDueOnTheirDay_data()
    {
        using R = StepRefusalReason;
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("thisStep");
        QTest::addColumn<QString>("nextStep");
        QTest::addColumn<QString>("dos");
        QTest::addColumn<QString>("asOf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("due on the as-of day")
            << "07" << "1" << "2023-03-06" << "2024-03-04" << "" << "2024-03-04" << "2024-3-4 2 4300000 2025-3-3";
        QTest::newRow("due the day after") << "07" << "1" << "2023-03-06" << "2024-03-05" << "" << "2024-03-04" << "";
        QTest::newRow("blank next step") << "07" << "1" << "2023-03-06" << "" << "" << "2030-01-01" << "";
        QTest::newRow("several overdue, each at the rate of its day, up to the top step")
            << "07" << "01" << "2020-03-02" << "2021-03-01" << "" << "2030-01-01"
            << "2021-3-1 2 4100000 2022-2-28; 2022-2-28 3 4200000 2024-2-26; 2024-2-26 4 4350055 blank";
        QTest::newRow("overdue, stopped by the as-of day")
            << "07" << "1" << "2020-03-02" << "2021-03-01" << "" << "2024-02-25"
            << "2021-3-1 2 4100000 2022-2-28; 2022-2-28 3 4200000 2024-2-26";
        QTest::newRow("waiting weeks 0: the top step ends it")
            << "07" << "3" << "" << "2024-02-26" << "" << "2040-01-01" << "2024-2-26 4 4350055 blank";
        QTest::newRow("due on Feb 29, 52 weeks on")
            << "07" << "1" << "" << "2024-02-29" << "" << "2024-02-29" << "2024-2-29 2 4300000 2025-2-27";
        QTest::newRow("due on Feb 29, 104 weeks on")
            << "07" << "2" << "" << "2024-02-29" << "" << "2024-02-29" << "2024-2-29 3 4200000 2026-2-26";
        QTest::newRow("separated the day before")
            << "07" << "1" << "" << "2024-03-04" << "2024-03-03" << "2024-03-04"
            << Refused(R::SeparatedBefore, "2024-03-04", 2);
        QTest::newRow("separated on the due day")
            << "07" << "1" << "" << "2024-03-04" << "2024-03-04" << "2024-03-04" << "2024-3-4 2 4300000 2025-3-3";
        QTest::newRow("separated the day after")
            << "07" << "1" << "" << "2024-03-04" << "2024-03-05" << "2024-03-04" << "2024-3-4 2 4300000 2025-3-3";
        QTest::newRow("separated between two overdue increases")
            << "07" << "1" << "" << "2021-03-01" << "2022-01-31" << "2030-01-01"
            << "2021-3-1 2 4100000 2022-2-28; " + Refused(R::SeparatedBefore, "2022-02-28", 3);
        QTest::newRow("step 98 to 99, then no step above")
            << "GS" << "98" << "" << "2024-03-04" << "" << "2030-01-01"
            << "2024-3-4 99 9900000 2025-3-3; " + Refused(R::StepWouldPass99, "2025-03-03", 100);
        QTest::newRow("at step 99") << "GS" << "99" << "" << "2024-03-04" << "" << "2024-03-04"
                                    << Refused(R::StepWouldPass99, "2024-03-04", 100);
        QTest::newRow("step of three digits") << "07" << "100" << "" << "2024-03-04" << "" << "2024-03-04"
                                              << Refused(R::StepNotANumber, "2024-03-04", 0);
        QTest::newRow("step not a number") << "07" << "A" << "" << "2024-03-04" << "" << "2024-03-04"
                                           << Refused(R::StepNotANumber, "2024-03-04", 0);
        QTest::newRow("blank step") << "07" << "" << "" << "2024-03-04" << "" << "2024-03-04"
                                    << Refused(R::StepNotANumber, "2024-03-04", 0);
        QTest::newRow("bad step, nothing due yet") << "07" << "A" << "" << "2024-03-05" << "" << "2024-03-04" << "";
        QTest::newRow("grade not covered") << "12" << "1" << "" << "2024-03-04" << "" << "2024-03-04"
                                           << Refused(R::NotCovered, "2024-03-04", 2);
        QTest::newRow("next step not covered") << "07" << "4" << "" << "2024-03-04" << "" << "2024-03-04"
                                               << Refused(R::NotCovered, "2024-03-04", 5);
        QTest::newRow("new step not yet in the schedule")
            << "07" << "0" << "" << "2019-03-04" << "" << "2024-03-04" << Refused(R::NotCovered, "2019-03-04", 1);
        QTest::newRow("next step on this step's day")
            << "07" << "1" << "2024-03-04" << "2024-03-04" << "" << "2024-03-04"
            << Refused(R::NextStepNotAfterThis, "2024-03-04", 2);
        QTest::newRow("grade and step written otherwise")
            << " 7" << " 1" << "" << "2024-03-04" << "" << "2024-03-04" << "2024-3-4 2 4300000 2025-3-3";
    }
    void increasesFallDueOnTheirDay()
    {
        QFETCH(QString, grade);
        QFETCH(QString, step);
        QFETCH(QString, thisStep);
        QFETCH(QString, nextStep);
        QFETCH(QString, dos);
        QFETCH(QString, asOf);
        QFETCH(QString, expected);
        const std::string g = grade.toStdString(), s = step.toStdString();
        const StepIncreases r = DueStepIncreases(testing::SmallSchedule(),
                                                 {g, s, DayOf(thisStep), DayOf(nextStep), DayOf(dos), *DayOf(asOf)});
        QCOMPARE(Text(r), expected);
        if (r.Refusal)
            QVERIFY(!StepRefusalText(r.Refusal->Reason).empty());
    }

    void theNextIncreaseIsFoundWhateverTheDay()
    {
        const PaySchedule schedule = testing::SmallSchedule();
        const StepIncreases next =
            NextStepIncrease(schedule, {"07", "1", std::nullopt, 2031y / March / 3, std::nullopt, 2024y / January / 1});
        QCOMPARE(Text(next), QStringLiteral("2031-3-3 2 4300000 2032-3-1"));
        QCOMPARE(Text(NextStepIncrease(schedule, {"07", "1", std::nullopt, std::nullopt, std::nullopt, 2024y / January / 1})),
                 QString());
    }

    void aScheduleChangeTakesTheRowOfItsOwnDay_data()
    {
        using R = StepRefusalReason;
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("dos");
        QTest::addColumn<QString>("day");
        QTest::addColumn<qint64>("cents");  // -1: no row
        QTest::addColumn<int>("refusal");   // -1: none
        QTest::newRow("covered") << "2" << "" << "2024-01-07" << qint64{4300000} << -1;
        QTest::newRow("not on that day") << "2" << "" << "2024-01-08" << qint64{-1} << -1;
        QTest::newRow("other step") << "1" << "" << "2024-01-07" << qint64{-1} << -1;
        QTest::newRow("separated on the day") << "2" << "2024-01-07" << "2024-01-07" << qint64{4300000} << -1;
        QTest::newRow("separated before") << "2" << "2024-01-06" << "2024-01-07" << qint64{-1} << int(R::SeparatedBefore);
        QTest::newRow("step not a number") << "2x" << "" << "2024-01-07" << qint64{-1} << int(R::StepNotANumber);
    }
    void aScheduleChangeTakesTheRowOfItsOwnDay()
    {
        QFETCH(QString, step);
        QFETCH(QString, dos);
        QFETCH(QString, day);
        QFETCH(qint64, cents);
        QFETCH(int, refusal);
        const PaySchedule schedule = testing::SmallSchedule();
        const ScheduleChange change = ScheduleChangeOn(schedule, "07", step.toStdString(), DayOf(dos), *DayOf(day));
        QCOMPARE(change.Row ? change.Row->AnnualCents : -1, cents);
        QCOMPARE(change.Refusal ? int(change.Refusal->Reason) : -1, refusal);
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestStepIncrease)
#include "test_step_increase.moc"
