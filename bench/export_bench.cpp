// export-paradox on a generated store beside export-csv of the same store, each into a
// fresh folder; the median of three rounds. Generating the store is not timed.
//
//   export_bench [EMPLOYEES]      (SALARY_BENCH_PG=postgresql://... for PostgreSQL)

#include "bench_stores.h"
#include "copied_store.h"
#include "model/exchange/paradox_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

using namespace salary;

constexpr int kRounds = 3;

using Export = int (*)(const QString&, const model::Store&, bool, QTextStream&, QTextStream&);

// The seconds an export took; nothing when the program refused it, with *said its words.
std::optional<double> timeExport(Export run, const model::Store& store, QString* said) {
    QTemporaryDir dir;
    QTextStream out(said), err(said);
    QElapsedTimer t;
    t.start();
    const int code = run(dir.path(), store, false, out, err);
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (code != exchange::kExitDone)
        return std::nullopt;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    bench::BenchStores stores;
    QString location;
    auto store = stores.fresh(&location);
    bench::fillUntimed(*store, location, employees, QDate(1998, 3, 16));
    std::vector<double> paradox, csv;
    for (int round = 0; round < kRounds; ++round) {
        QString said;
        const auto csvSeconds = timeExport(exchange::exportCsv, *store, &said);
        if (!csvSeconds)
            bench::fail(said);
        csv.push_back(*csvSeconds);
        // An office larger than a Paradox file holds is refused before any file is
        // written: that is the figure, and the stores are still cleaned up.
        const auto paradoxSeconds = timeExport(exchange::exportParadox, *store, &said);
        if (!paradoxSeconds) {
            std::printf("export-paradox refused at %d employees: %s\n", employees, qPrintable(said.trimmed()));
            return 0;
        }
        paradox.push_back(*paradoxSeconds);
    }
    bench::printHeader();
    bench::printFigure(QStringLiteral("export-paradox"), stores.engine(), employees, bench::median(paradox),
                       QStringLiteral("export-csv"), bench::median(csv), 2);
    return 0;
}
