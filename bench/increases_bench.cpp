// increases apply on a generated store of employees on a pay schedule (grade GS, ten
// steps, see generated_steps.h), each with one history row, beside one recompute of
// the same store, measured in the same run. Generating the store is not timed. One
// round: the increases change the store they are timed on.
//
//   increases_bench [EMPLOYEES]   (SALARY_BENCH_PG=postgresql://... for PostgreSQL)

#include "app/recompute.h"
#include "app/step_apply.h"
#include "bench_stores.h"
#include "calc/stored_schedule.h"
#include "generated_steps.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using namespace salary;

const QDate kToday(2027, 6, 30);

double secondsOf(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100'000;
    bench::BenchStores stores;
    auto store = stores.fresh();
    if (const auto filled = bench::fillStepOffice(*store, employees, kToday); !filled.ok())
        bench::fail(filled.message);
    if (const auto written = store->replacePaySchedule(bench::generatedSchedule(QDate(2027, 1, 1))); !written.ok())
        bench::fail(written.message);
    QString error;
    const auto schedule = calc::storedSchedule(*store, &error);
    if (!schedule)
        bench::fail(error);

    const double recompute = secondsOf([&] {
        if (const auto written = app::Recompute(*store, kToday, {}); !written.ok())
            bench::fail(written.message);
    });
    app::StepApplyReport report;
    store->setChangeSource(QStringLiteral("increases apply"));
    const double increases = secondsOf([&] {
        const auto written = app::applySchedule(*store, *schedule, app::StepApply::DueIncreases, kToday, false, &report);
        if (!written.ok())
            bench::fail(written.message);
    });
    bench::printHeader();
    bench::printFigure(QStringLiteral("increases apply (%1 rows)").arg(report.historyRows), stores.engine(), employees,
                       increases, QStringLiteral("recompute, every result written"), recompute, 2.0);
    return 0;
}
