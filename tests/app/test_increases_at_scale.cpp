/*
 * Applies a pay schedule and then the step increases due to a generated office, and checks the
 * result three ways: the employees' current steps, the new history rows and the change log. The
 * expected increases come from calling the rule directly on the same generated steps, so the test
 * compares what was stored with what the rule says. The schedule must be applied before the
 * increases, and the change source set before each, because the log is later searched by it.
 * Counts gathered in the first pass are compared again in the later ones.
 */
#include "generated_steps.h"
#include "step_apply.h"

#include "calc/stored_schedule.h"

#include "model/date_values.h"
#include "rules/money.h"
#include "rules/step_increase.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace salary;

namespace {

constexpr int kEmployees = 100'000;
const QDate kToday(2027, 6, 30);
// Lies before kToday, so the new rates are already in force when the increases up to kToday are
// applied.
const QDate kNewRates(2027, 1, 1);

int weeksAt(int step) { return bench::waitingWeeksAt(step); }

// Keeps a null column apart from a date, since toDate on a null would give an invalid QDate.
std::optional<QDate> dateOf(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional(v.toDate()); }

}  // namespace

// A schedule and the increases due applied to an office of 100,000 employees: every
// new row as the schedule and the waiting periods give it, and logged.
class TestIncreasesAtScale : public QObject {
    Q_OBJECT

private slots:
    void everyIncreaseFollowsTheScheduleAndTheWaitingPeriods() {
        QTemporaryDir dir;
        QString error;
        QElapsedTimer timer;
        timer.start();
        auto store = model::Store::open(dir.filePath("office.sqlite"), &error);
        QVERIFY2(store, qPrintable(error));
        const auto filled = bench::fillStepOffice(*store, kEmployees, kToday);
        QVERIFY2(filled.ok(), qPrintable(filled.message));
        // restart returns the time since the last start and begins again, so each message gives
        // the time of its own stage.
        qInfo("filled in %lld ms", timer.restart());
        QVERIFY(store->replacePaySchedule(bench::generatedSchedule(kNewRates)).ok());
        // The schedule is read back from the store, so the rates used below have been through
        // storage as well.
        const auto paySchedule = calc::storedSchedule(*store, &error);
        QVERIFY2(paySchedule, qPrintable(error));

        app::StepApplyReport rates, increases;
        store->setChangeSource("schedule apply");
        auto written = app::applySchedule(*store, *paySchedule, app::StepApply::ScheduleTakesEffect, kNewRates, false, &rates);
        QVERIFY2(written.ok(), qPrintable(written.message));
        qInfo("schedule applied in %lld ms", timer.restart());
        store->setChangeSource("increases apply");
        written = app::applySchedule(*store, *paySchedule, app::StepApply::DueIncreases, kToday, false, &increases);
        QVERIFY2(written.ok(), qPrintable(written.message));
        qInfo("increases applied in %lld ms", timer.restart());
        QCOMPARE(rates.employees, kEmployees);
        // Guards against an empty success: with few increases due, the comparisons below would
        // prove little.
        QVERIFY(increases.historyRows > kEmployees / 2);

        // Each employee's step and dates as the rule gives them from the generated ones.
        QSqlQuery q(store->database());
        q.setForwardOnly(true);
        // ORDER BY matters: row i is compared with generatedStep(i), so names must sort in the
        // order they were generated. The join drops an employee who has no SALPERS row, which the
        // count after the loop would reveal.
        QVERIFY(q.exec("SELECT s.\"NAME\", s.\"PAY_STEP\", s.\"DATE_this_step\", s.\"DATE_NEXT_step\", p.\"DOS\" "
                       "FROM \"SALARY\" s JOIN \"SALPERS\" p ON p.\"NAME\" = s.\"NAME\" ORDER BY s.\"NAME\""));
        std::map<QString, int> increasesOf;
        qint64 expectedRows = 0, employees = 0;
        for (int i = 0; q.next(); ++i, ++employees) {
            const bench::GeneratedStep s = bench::generatedStep(i, kToday);
            const auto dos = dateOf(q.value(4));
            const std::string step = std::to_string(s.step);
            // Step 10 is passed without a next date, as it is the last step and nothing is waited
            // for.
            const rules::StepIncreases due = rules::DueStepIncreases(
                *paySchedule, {"GS", step, model::toYmd(s.thisStep()),
                         s.step == 10 ? std::nullopt : std::optional(model::toYmd(s.next)),
                         dos ? std::optional(model::toYmd(*dos)) : std::nullopt, model::toYmd(kToday)});
            const QString name = q.value(0).toString();
            // Whether the rule refuses or finds nothing due, the stored step must still be the
            // generated one.
            if (due.Refusal || due.Due.empty()) {
                QCOMPARE(q.value(1).toString(), QString::fromStdString(step));
                continue;
            }
            // Several increases can be due for one employee. The last one decides the current step
            // and dates, while each adds a history row.
            const rules::StepIncrease& last = due.Due.back();
            QCOMPARE(q.value(1).toString(), QString::number(last.Step));
            QCOMPARE(dateOf(q.value(2)), std::optional(model::fromYmd(last.DATE_this_step)));
            const auto next = dateOf(q.value(3));
            // A next date must be present for steps below 10 and null at step 10.
            QCOMPARE(next.has_value(), last.Step != 10);
            if (next)
                QCOMPARE(*next, q.value(2).toDate().addDays(7 * weeksAt(last.Step)));
            increasesOf[name] = static_cast<int>(due.Due.size());
            expectedRows += static_cast<qint64>(due.Due.size());
        }
        QCOMPARE(employees, kEmployees);
        QCOMPARE(increases.historyRows, expectedRows);

        // Every new history row at the schedule's rate for its step on its day.
        QVERIFY(q.exec("SELECT \"NAME\", \"Date_History\", \"Salary_History\", \"Remarks\" FROM \"SALHIST\" "
                       "WHERE \"Remarks\" LIKE 'Step increase%' OR \"Remarks\" LIKE 'Pay schedule%'"));
        qint64 stepRows = 0, rateRows = 0;
        std::map<QString, int> found;
        while (q.next()) {
            const QString remarks = q.value(3).toString();
            const bool increase = remarks.startsWith("Step increase");
            const QDate day = q.value(1).toDate();
            if (!increase) {
                ++rateRows;
                QCOMPARE(day, kNewRates);
                continue;
            }
            ++stepRows;
            ++found[q.value(0).toString()];
            // The last word of the remark is the step reached.
            const int step = remarks.section(' ', -1).toInt();
            // The rate is looked up for the row's own day, not for kToday, since an increase can
            // take effect earlier.
            const rules::PayScheduleRow* row = paySchedule->InForce("GS", step, model::toYmd(day));
            QVERIFY(row);
            // Compared in whole cents, so the stored double's rounding error does not matter.
            QCOMPARE(rules::ToCents(q.value(2).toDouble()), row->AnnualCents);
        }
        QCOMPARE(stepRows, expectedRows);
        QCOMPARE(rateRows, rates.historyRows);
        // Compares the counts per employee; equal totals alone would miss a row written under the
        // wrong name.
        QVERIFY(found == increasesOf);

        // And one entry in the log for each, under the command's source.
        QVERIFY(q.exec("SELECT \"SOURCE\", \"TABLE_NAME\", \"ACTION\", COUNT(*) FROM \"SALARY_CHANGE_LOG\" "
                       "WHERE \"SOURCE\" IN ('schedule apply', 'increases apply') AND \"FIELD\" IS NULL "
                       "GROUP BY \"SOURCE\", \"TABLE_NAME\", \"ACTION\" ORDER BY 1"));
        QStringList logged;
        while (q.next())
            logged << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                        q.value(2).toString(), q.value(3).toString());
        QCOMPARE(logged, (QStringList{QStringLiteral("increases apply SALHIST insert %1").arg(expectedRows),
                                      QStringLiteral("schedule apply SALHIST insert %1").arg(rates.historyRows)}));
        // PAY_STEP is logged once for an employee, even when several increases are applied
        // together, so the count is that of employees and not of history rows.
        QVERIFY(q.exec("SELECT COUNT(*) FROM \"SALARY_CHANGE_LOG\" WHERE \"SOURCE\" = 'increases apply' "
                       "AND \"TABLE_NAME\" = 'SALARY' AND \"FIELD\" = 'PAY_STEP'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), static_cast<qint64>(increasesOf.size()));
    }
};

QTEST_GUILESS_MAIN(TestIncreasesAtScale)
#include "test_increases_at_scale.moc"
