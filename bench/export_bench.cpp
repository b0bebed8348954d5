// export-paradox on a generated store beside export-csv of the same store, each into a
// fresh folder; the median of three rounds. Generating the store is not timed.
//
//   export_bench [EMPLOYEES]      (SALARY_BENCH_PG=postgresql://... for PostgreSQL)

#include "bench_stores.h"
#include "copied_store.h"
#include "model/exchange/commands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace salary;

constexpr int kRounds = 3;

using Export = int (*)(const QString&, const model::Store&, bool, QTextStream&, QTextStream&);

double timeExport(Export run, const model::Store& store) {
    QTemporaryDir dir;
    QString said;
    QTextStream out(&said), err(&said);
    QElapsedTimer t;
    t.start();
    const int code = run(dir.path(), store, false, out, err);
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (code != exchange::kExitDone)
        bench::fail(said);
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
        csv.push_back(timeExport(exchange::exportCsv, *store));
        paradox.push_back(timeExport(exchange::exportParadox, *store));
    }
    bench::printHeader();
    bench::printFigure(QStringLiteral("export-paradox"), stores.engine(), employees, bench::median(paradox),
                       QStringLiteral("export-csv"), bench::median(csv), 2);
    return 0;
}
