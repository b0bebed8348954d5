// The fiscal-year cost report on a generated store of 10,000 employees with ten
// history rows each: reading and summing, laying out and writing the PDF, at each
// depth; beside salary recompute on the same store. Generating the store is not timed.
//
//   report_bench [EMPLOYEES]

#include "app/recompute.h"
#include "model/store.h"
#include "reports/cost_report.h"
#include "reports/cost_report_output.h"
#include "reports/page_document.h"

#include "generated_store.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace salary;

constexpr int kRounds = 3;
const QDate kToday(1998, 3, 16);

// Prints the message to stderr and ends the process with status 1, so callers need no error path
// after it.
[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Runs the work kRounds times and returns the shortest wall time in seconds, since interference
// from the machine mostly adds time. The starting 1e300 exceeds any real timing, so the first
// round replaces it.
template <class Run>
double bestOf(Run run) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication is constructed, which picks its platform plugin then;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which max raises to one employee.
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    // Declared before the store, so the store is destroyed first and the directory holding its
    // file is removed last.
    QTemporaryDir dir;
    QString error;
    auto store = model::Store::open(dir.filePath("bench.sqlite"), &error);
    if (!store)
        fail(error);
    if (const auto loaded = bench::fillGeneratedStore(*store, employees, kToday); !loaded.ok())
        fail(loaded.message);
    std::printf("store: %d employees, %d history rows each; best of %d rounds\n", employees, bench::kHistoryRows,
                kRounds);

    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QString pdf = dir.filePath("cost.pdf");
    for (const auto depth : {reports::CostDepth::Fund, reports::CostDepth::Org, reports::CostDepth::Employee}) {
        reports::CostReport report;
        // Fills the report that the next step lays out and whose lines are counted below, so
        // reading has to come first.
        const double read = bestOf([&] {
            if (!reports::buildCostReport(*store, kToday, depth, &report, &error))
                fail(error);
        });
        // costPages is called inside the lambda so that laying out is timed together with writing.
        const double write = bestOf([&] {
            if (!reports::writePdf(reports::costPages(report, locale, kToday), pdf, locale, &error))
                fail(error);
        });
        // The sum adds two separate bests, which may come from different rounds: 0.2 s and 0.3 s
        // print as 0.5 s together.
        std::printf("cost by %-8s  read and sum %6.3f s, pages and PDF %6.3f s, together %6.3f s  "
                    "(%zu lines, %lld KiB)\n",
                    qPrintable(reports::costDepthName(depth)), read, write, read + write, report.lines.size(),
                    static_cast<long long>(QFileInfo(pdf).size() / 1024));
    }
    // Results are not blanked between rounds, so later rounds find those of the first already
    // stored and the best may be a run with nothing to write.
    const double recompute = bestOf([&] {
        if (const auto w = app::Recompute(*store, kToday, [](const calc::EmployeeCalc&) {}); !w.ok())
            fail(w.message);
    });
    std::printf("salary recompute             %6.3f s\n", recompute);
    return 0;
}
