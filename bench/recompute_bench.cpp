// recompute on a generated store of 100,000 employees with ten history rows each,
// beside the floor: writing the same results with plain prepared UPDATEs in one
// transaction. Generating the store is not timed.
//
//   recompute_bench [EMPLOYEES]

#include "app/recompute.h"
#include "model/store.h"

#include "generated_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace salary;

using bench::kHistoryRows;
constexpr int kRounds = 3;
const QDate kToday(1998, 3, 16);

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

struct Results {
    std::vector<std::pair<QString, QVariantList>> employees;
    std::vector<std::optional<double>> totalPaid;  // every history row, in the order recompute reads them
};

QVariant blankable(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// The results recompute stores, as it reports them.
Results resultsOf(model::Store& store) {
    Results results;
    const auto written = app::Recompute(store, kToday, [&results](const calc::EmployeeCalc& e) {
        results.employees.push_back({e.NAME, {blankable(e.WorkYearCalc), blankable(e.WorkYear), blankable(e.WorkMonth),
                                              blankable(e.WorkDay), blankable(e.TotalPay), blankable(e.TotalNet)}});
        for (const auto& row : e.history)
            results.totalPaid.push_back(row.Total_Paid);
    });
    if (!written.ok())
        fail(written.message);
    return results;
}

double timeRecompute(model::Store& store) {
    QElapsedTimer t;
    t.start();
    const auto written = app::Recompute(store, kToday, [](const calc::EmployeeCalc&) {});
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (!written.ok())
        fail(written.message);
    return seconds;
}

void exec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql))
        fail(sql + ": " + q.lastError().text());
}

void prepare(QSqlQuery& q, const QString& sql) {
    if (!q.prepare(sql))
        fail(sql + ": " + q.lastError().text());
}

// The same results, written straight: one prepared UPDATE per table, keys known.
// Every generated employee has an EOD and history rows, so every value is computed.
double timePlainWrite(model::Store& store, const Results& results, const std::vector<qint64>& rowIds) {
    QSqlDatabase db = store.database();
    QSqlQuery tx(db), salary(db), history(db);
    prepare(salary, "UPDATE \"SALARY\" SET \"WorkYearCalc\" = ?, \"WorkYear\" = ?, \"WorkMonth\" = ?, "
                    "\"WorkDay\" = ?, \"TotalPay\" = ?, \"TotalNet\" = ? WHERE \"NAME\" = ?");
    prepare(history, "UPDATE \"SALHIST\" SET \"Total_Paid\" = ? WHERE \"ROW_ID\" = ?");
    QElapsedTimer t;
    t.start();
    exec(tx, "BEGIN IMMEDIATE");
    for (const auto& [name, values] : results.employees) {
        for (const QVariant& v : values)
            salary.addBindValue(v);
        salary.addBindValue(name);
        if (!salary.exec())
            fail(salary.lastError().text());
    }
    for (std::size_t i = 0; i < rowIds.size(); ++i) {
        history.addBindValue(blankable(results.totalPaid[i]));
        history.addBindValue(rowIds[i]);
        if (!history.exec())
            fail(history.lastError().text());
    }
    exec(tx, "COMMIT");
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

std::vector<qint64> historyRowIds(model::Store& store) {
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    exec(q, "SELECT \"ROW_ID\" FROM \"SALHIST\" ORDER BY \"NAME\", (\"Date_History\" IS NULL), \"Date_History\", "
            "\"ROW_ID\"");
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    QString error;
    auto store = model::Store::open(dir.filePath("bench.sqlite"), &error);
    if (!store)
        fail(error);
    QElapsedTimer generating;
    generating.start();
    if (const auto loaded = bench::fillGeneratedStore(*store, employees, kToday); !loaded.ok())
        fail(loaded.message);
    std::printf("store: %d employees, %d history rows each (generated in %.1f s, not timed)\n", employees,
                kHistoryRows, static_cast<double>(generating.elapsed()) / 1000);

    const Results results = resultsOf(*store);  // also warms the page cache for both
    const std::vector<qint64> rowIds = historyRowIds(*store);
    if (rowIds.size() != results.totalPaid.size())
        fail("the history rows read differ from those recomputed");

    std::vector<double> recompute, floor;
    for (int round = 0; round < kRounds; ++round) {
        floor.push_back(timePlainWrite(*store, results, rowIds));
        recompute.push_back(timeRecompute(*store));
    }
    const double best = *std::min_element(recompute.begin(), recompute.end());
    const double bestFloor = *std::min_element(floor.begin(), floor.end());
    std::printf("recompute:              %7.3f s  (%.1f us per employee; best of %d)\n", best,
                best * 1e6 / employees, kRounds);
    std::printf("plain prepared UPDATEs: %7.3f s  (best of %d)\n", bestFloor, kRounds);
    std::printf("ratio:                  %7.2f  (aim: within 2)\n", best / bestFloor);
    return 0;
}
