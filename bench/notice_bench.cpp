// What the notices of changes cost on PostgreSQL. The writers' side: filling a
// generated store, a recompute and single saves on a store that sends notices, beside
// the same on a store whose notice triggers were dropped. The listener's side: from a
// save's return to the notice heard by another connection, beside a read of the
// employee there, which the window does next anyway.
//
//   SALARY_BENCH_PG=postgresql://... notice_bench [EMPLOYEES]

#include "app/recompute.h"
#include "model/change_notices.h"
#include "model/store.h"

#include "bench_stores.h"
#include "generated_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace salary;

constexpr int kSaves = 200;
const QDate kToday(1998, 3, 16);

void dropNoticeTriggers(model::Store& store) {
    QSqlQuery q(store.database());
    for (const char* table : {"SALARY", "SALPERS", "SALHIST"})
        if (!q.exec(QStringLiteral("DROP TRIGGER \"%1_NOTICE\" ON \"%1\"").arg(QLatin1String(table))))
            bench::fail(q.lastError().text());
}

QString employee(int i) { return QStringLiteral("Employee %1").arg(i, 6, 10, QLatin1Char('0')); }

// A user's save: one history rate and the position of one employee.
model::WriteResult save(model::Store& store, int i) {
    const QString name = employee(i % 100);
    const model::Record e = *store.employeeNamed(name);
    const model::Record h = store.historyOf(name).front();
    model::Record eAfter = e, hAfter = h;
    eAfter.setValue("POSITION", QStringLiteral("Clerk %1").arg(i));
    hAfter.setValue("PerDay", h.value("PerDay").toDouble() + 1);
    return store.apply({{model::RowChange::Kind::Update, e, eAfter}, {model::RowChange::Kind::Update, h, hAfter}});
}

struct WriterFigures {
    double fill = 0, recompute = 0, save = 0;
};

WriterFigures measureWriter(bench::BenchStores& stores, int employees, bool notices) {
    auto store = stores.fresh();
    if (!notices)
        dropNoticeTriggers(*store);
    WriterFigures f;
    QElapsedTimer t;
    t.start();
    if (const auto w = bench::fillGeneratedStore(*store, employees, kToday); !w.ok())
        bench::fail(w.message);
    f.fill = static_cast<double>(t.nsecsElapsed()) / 1e9;
    t.restart();
    if (const auto w = app::Recompute(*store, kToday, [](const calc::EmployeeCalc&) {}); !w.ok())
        bench::fail(w.message);
    f.recompute = static_cast<double>(t.nsecsElapsed()) / 1e9;
    std::vector<double> seconds;
    for (int i = 0; i < kSaves; ++i) {
        t.restart();
        if (const auto w = save(*store, i); !w.ok())
            bench::fail(w.message);
        seconds.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    f.save = bench::median(seconds);
    return f;
}

struct ListenerFigures {
    double heard = 0, read = 0;
};

ListenerFigures measureListener(bench::BenchStores& stores) {
    QString location;
    auto writer = stores.fresh(&location);
    if (const auto w = bench::fillGeneratedStore(*writer, 100, kToday); !w.ok())
        bench::fail(w.message);
    QString error;
    auto listener = model::Store::open(location, &error);
    if (!listener)
        bench::fail(error);
    model::ChangeNotices notices(*listener);
    if (!notices.listening())
        bench::fail("the store sends no notices");
    QEventLoop loop;
    QObject::connect(&notices, &model::ChangeNotices::changedElsewhere, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    std::vector<double> heard, read;
    QElapsedTimer t;
    for (int i = 0; i < kSaves; ++i) {
        if (const auto w = save(*writer, i); !w.ok())
            bench::fail(w.message);
        t.start();
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, [] { bench::fail("no notice within 10 s"); });
        timeout.start(10'000);
        loop.exec();
        heard.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        t.restart();
        if (!listener->employeeNamed(employee(i % 100)))
            bench::fail("the employee saved is not there");
        read.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    return {bench::median(heard), bench::median(read)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    bench::BenchStores stores;
    if (!stores.postgres())
        bench::fail("SALARY_BENCH_PG names no PostgreSQL database; only PostgreSQL sends notices");
    // The machine is shared: the two stores take turns, the notices' first.
    const WriterFigures with = measureWriter(stores, employees, true);
    const WriterFigures without = measureWriter(stores, employees, false);
    const ListenerFigures listener = measureListener(stores);
    std::printf("store: %d employees, %d history rows each; save: median of %d\n", employees, bench::kHistoryRows,
                kSaves);
    bench::printHeader();
    const char* pg = stores.engine();
    bench::printFigure("fill, with notices", pg, employees, with.fill, "fill, no notice triggers", without.fill, 1.05);
    bench::printFigure("recompute, with notices", pg, employees, with.recompute, "recompute, no notice triggers",
                       without.recompute, 1.05);
    bench::printFigure("save, with notices", pg, employees, with.save, "save, no notice triggers", without.save, 1.1);
    bench::printFigure("notice heard after a save", pg, 100, listener.heard, "read of the employee saved",
                       listener.read, 2.0);
    return 0;
}
