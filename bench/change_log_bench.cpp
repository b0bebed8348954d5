// What the change log costs: an import, a recompute and single-record saves on a
// store with the log, beside the same on a store whose log triggers were dropped.
// The program's own part stays in both (the context, the seal, on PostgreSQL the
// order lock): a few statements per write. Generating the rows is not timed.
//
//   change_log_bench [EMPLOYEES] [LOCATION_WITH LOCATION_WITHOUT]
//
// Without locations the two stores are SQLite files in a temporary folder; give two
// empty PostgreSQL locations (postgresql://...?options=-csearch_path%3Dschema) to
// measure there.

#include "app/recompute.h"
#include "bench_stores.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace salary;

constexpr int kHistoryRows = 10;
constexpr int kSaves = 200;
const QDate kToday(1998, 3, 16);

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

std::vector<model::Record> generate(int employees) {
    std::vector<model::Record> rows;
    for (int i = 0; i < employees; ++i) {
        const QString name = QStringLiteral("Employee %1").arg(i, 6, 10, QLatin1Char('0'));
        auto salary = model::Record::blank(model::TableId::Salary);
        salary.setValue("NAME", name);
        salary.setValue("POSITION", QStringLiteral("Clerk"));
        salary.setValue("Start_Date", QDate(1998, 1, 11));
        salary.setValue("Net_Pay1", 2.0);
        rows.push_back(salary);
        auto personal = model::Record::blank(model::TableId::Salpers);
        personal.setValue("NAME", name);
        personal.setValue("EOD", kToday.addDays(-(i % 9000)));
        rows.push_back(personal);
        for (int h = 0; h < kHistoryRows; ++h) {
            auto history = model::Record::blank(model::TableId::Salhist);
            history.setValue("NAME", name);
            history.setValue("Date_History", kToday.addDays(-900 + 80 * h));
            history.setValue("PerDay", 100.0 + i % 50 + h);
            rows.push_back(history);
        }
    }
    return rows;
}

struct Figures {
    double import = 0, recompute = 0, saveMedianMs = 0;
};

Figures measure(const QString& location, bool withLog, const std::vector<model::Record>& rows) {
    QString error;
    auto store = model::Store::open(location, &error);
    if (!store)
        fail(error);
    if (!withLog)
        bench::dropChangeLogTriggers(*store);
    Figures f;
    QElapsedTimer t;
    t.start();
    if (const auto w = store->load(rows, false, QStringLiteral("bench")); !w.ok())
        fail(w.message);
    f.import = static_cast<double>(t.elapsed()) / 1000.0;
    t.restart();
    if (const auto w = app::Recompute(*store, kToday, [](const calc::EmployeeCalc&) {}); !w.ok())
        fail(w.message);
    f.recompute = static_cast<double>(t.elapsed()) / 1000.0;
    // A user's save: one history rate and the position of one employee.
    std::vector<double> ms;
    for (int i = 0; i < kSaves; ++i) {
        const QString name = QStringLiteral("Employee %1").arg(i % 100, 6, 10, QLatin1Char('0'));
        const model::Record employee = *store->employeeNamed(name);
        const model::Record history = store->historyOf(name).front();
        model::Record employeeAfter = employee, historyAfter = history;
        employeeAfter.setValue("POSITION", QStringLiteral("Clerk %1").arg(i));
        historyAfter.setValue("PerDay", history.value("PerDay").toDouble() + 1);
        QElapsedTimer save;
        save.start();
        if (const auto w = store->apply({{model::RowChange::Kind::Update, employee, employeeAfter},
                                         {model::RowChange::Kind::Update, history, historyAfter}});
            !w.ok())
            fail(w.message);
        ms.push_back(static_cast<double>(save.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    f.saveMedianMs = ms[ms.size() / 2];
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const bool given = argc > 3;
    // The machine is shared: the best of a few rounds, the two stores taking turns.
    const int rounds = given ? 1 : 3;
    QTemporaryDir dir;
    const auto rows = generate(employees);
    std::printf("store: %d employees, %d history rows each; %d saves of two changed fields; best of %d\n", employees,
                kHistoryRows, kSaves, rounds);
    Figures a{1e9, 1e9, 1e9}, b{1e9, 1e9, 1e9};
    const auto keepBest = [](Figures& best, const Figures& f) {
        best = {std::min(best.import, f.import), std::min(best.recompute, f.recompute),
                std::min(best.saveMedianMs, f.saveMedianMs)};
    };
    for (int round = 0; round < rounds; ++round) {
        const QString with = given ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("with-%1.sqlite").arg(round));
        const QString without =
            given ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("without-%1.sqlite").arg(round));
        keepBest(a, measure(with, true, rows));
        keepBest(b, measure(without, false, rows));
    }
    std::printf("                      with log   without    ratio\n");
    std::printf("import               %8.3f s %8.3f s %7.2f\n", a.import, b.import, a.import / b.import);
    std::printf("recompute            %8.3f s %8.3f s %7.2f\n", a.recompute, b.recompute, a.recompute / b.recompute);
    std::printf("save (median)        %7.3f ms %7.3f ms %7.2f\n", a.saveMedianMs, b.saveMedianMs,
                a.saveMedianMs / b.saveMedianMs);
    return 0;
}
