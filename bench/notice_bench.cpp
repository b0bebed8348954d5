// What the notices of changes cost on PostgreSQL. The writers' side: filling a
// generated store, a recompute and single saves on a store that sends notices, beside
// the same on a store whose notice triggers were dropped. The listener's side: from
// each save's return to the notice heard by another connection, beside a read of the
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

constexpr int kSaves = 500;
const QDate kToday(1998, 3, 16);

// Each trigger is named after its table, so the one argument fills both places: SALARY_NOTICE on
// SALARY.
void dropNoticeTriggers(model::Store& store) {
    QSqlQuery q(store.database());
    for (const char* table : {"SALARY", "SALPERS", "SALHIST"})
        if (!q.exec(QStringLiteral("DROP TRIGGER \"%1_NOTICE\" ON \"%1\"").arg(QLatin1String(table))))
            bench::fail(q.lastError().text());
}

// Must spell names exactly as the generated store does, with six digits padded by zeros:
// employee(7) is "Employee 000007". Otherwise the lookups by name find nobody.
QString employee(int i) { return QStringLiteral("Employee %1").arg(i, 6, 10, QLatin1Char('0')); }

// A user's save: one history rate and the position of one employee.
model::WriteResult save(model::Store& store, int i) {
    // The saves go round the first hundred employees, so the store must hold at least that many,
    // each with a history row. Save 250 edits employee 50.
    const QString name = employee(i % 100);
    const model::Record e = *store.employeeNamed(name);
    const model::Record h = store.historyOf(name).front();
    // The rows as read stay untouched, because apply takes each change as a pair of before and
    // after. The save's number in POSITION makes the value differ when an employee comes round
    // again: "Clerk 7", then "Clerk 107".
    model::Record eAfter = e, hAfter = h;
    eAfter.setValue("POSITION", QStringLiteral("Clerk %1").arg(i));
    hAfter.setValue("PerDay", h.value("PerDay").toDouble() + 1);
    return store.apply({{model::RowChange::Kind::Update, e, eAfter}, {model::RowChange::Kind::Update, h, hAfter}});
}

// Seconds for the whole of each job; saves is the sum over all kSaves, not the time of one.
struct WriterFigures {
    double fill = 0, recompute = 0, saves = 0;
};

// Creates a store and times its fill and then its recompute into f. The recompute needs the filled
// rows, and the store is handed back open for the saves that follow.
std::unique_ptr<model::Store> filledStore(bench::BenchStores& stores, int employees, bool notices, WriterFigures& f) {
    auto store = stores.fresh();
    if (!notices)
        dropNoticeTriggers(*store);
    // Started only now, so that neither creating the schema nor dropping the triggers counts
    // towards the fill.
    QElapsedTimer t;
    t.start();
    if (const auto w = bench::fillGeneratedStore(*store, employees, kToday); !w.ok())
        bench::fail(w.message);
    f.fill = static_cast<double>(t.nsecsElapsed()) / 1e9;
    t.restart();
    if (const auto w = app::Recompute(*store, kToday, [](const calc::EmployeeCalc&) {}); !w.ok())
        bench::fail(w.message);
    f.recompute = static_cast<double>(t.nsecsElapsed()) / 1e9;
    return store;
}

// The two stores take turns save by save, so that the load of the shared machine
// falls on both alike.
void measureSaves(model::Store& with, WriterFigures& withFigures, model::Store& without, WriterFigures& withoutFigures) {
    QElapsedTimer t;
    for (int i = 0; i < kSaves; ++i)
        for (auto [store, figures] : {std::pair{&with, &withFigures}, std::pair{&without, &withoutFigures}}) {
            // Restarted for each store, so neither is charged for the other's save. Both get the
            // same i and so the same edit; the reads that save makes first are timed on both
            // sides.
            t.start();
            if (const auto w = save(*store, i); !w.ok())
                bench::fail(w.message);
            figures->saves += static_cast<double>(t.nsecsElapsed()) / 1e9;
        }
}

struct ListenerFigures {
    double heard = 0, read = 0;
};

// Opens the same store over two connections, one that saves and one that listens. The event loop
// ends when the listener reports a change, so each loop.exec() below lasts as long as the wait for
// a notice.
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
    // One short run of the event loop before the timing, ended by a zero timer, gives events
    // already queued their turn outside the measured waits.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    double heard = 0, read = 0;
    QElapsedTimer t;
    for (int i = 0; i < kSaves; ++i) {
        if (const auto w = save(*writer, i); !w.ok())
            bench::fail(w.message);
        // Started after the save has returned, so the write itself is not part of the wait.
        t.start();
        // Without a limit, a notice that never came would leave the loop waiting forever. The
        // timer is made anew for each save and goes with it, so an old one cannot fire during a
        // later wait.
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, [] { bench::fail("no notice within 10 s"); });
        timeout.start(10'000);
        loop.exec();
        heard += static_cast<double>(t.nsecsElapsed()) / 1e9;
        t.restart();
        if (!listener->employeeNamed(employee(i % 100)))
            bench::fail("the employee saved is not there");
        read += static_cast<double>(t.nsecsElapsed()) / 1e9;
    }
    return {heard, read};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least 100, because save edits employees 0 to 99 by name whatever the size asked for.
    const int employees = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    bench::BenchStores stores;
    if (!stores.postgres())
        bench::fail("SALARY_BENCH_PG names no PostgreSQL database; only PostgreSQL sends notices");
    WriterFigures with, without;
    // The two stores are filled one after the other, and both stay open because measureSaves
    // switches between them.
    const auto withStore = filledStore(stores, employees, true, with);
    const auto withoutStore = filledStore(stores, employees, false, without);
    measureSaves(*withStore, with, *withoutStore, without);
    const ListenerFigures listener = measureListener(stores);
    std::printf("store: %d employees, %d history rows each; %d saves of two changed fields\n", employees,
                bench::kHistoryRows, kSaves);
    bench::printHeader();
    const char* pg = stores.engine();
    bench::printFigure("fill, with notices", pg, employees, with.fill, "fill, no notice triggers", without.fill, 1.1);
    bench::printFigure("recompute, with notices", pg, employees, with.recompute, "recompute, no notice triggers",
                       without.recompute, 1.1);
    bench::printFigure(QStringLiteral("%1 saves, with notices").arg(kSaves), pg, employees, with.saves,
                       "the saves, no notice triggers", without.saves, 1.2);
    // The size given is 100, not employees, because the listener is measured on a small store of
    // its own.
    bench::printFigure(QStringLiteral("%1 notices heard after saves").arg(kSaves), pg, 100, listener.heard,
                       "a read of each employee saved", listener.read, 2.0);
    return 0;
}
