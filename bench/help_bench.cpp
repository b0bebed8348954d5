#include "bench_stores.h"
#include "generated_store.h"
#include "spawned.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <vector>

using namespace salary;

namespace {

// How many shared libraries the dynamic loader starts for the program.
int librariesLoaded(const QStringList& command) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_DEBUG", "libs");
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished())
        bench::fail(QStringLiteral("%1 did not finish").arg(command.first()));
    return static_cast<int>(QString::fromLocal8Bit(p.readAllStandardError()).count(QStringLiteral("calling init:")));
}

}  // namespace

// Commands of the program, each beside a Qt Core program that prints a line, started
// many times in turn so that both meet the same load on the machine: --help, and the
// commands that open a store on a small one (SQLite, 20 employees). The salary program
// is the one built here, or the one named (an installed one, an older build).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString salary = QString::fromLocal8Bit(argc > 1 ? argv[1] : SALARY_EXECUTABLE);
    const QStringList floorCommand{QStringLiteral(CORE_ONLY_PROGRAM), QStringLiteral("--help")};
    bench::BenchStores stores;
    QString location;
    {
        const auto store = stores.fresh(&location);
        if (const auto filled = bench::fillGeneratedStore(*store, 20, QDate::currentDate()); !filled.ok())
            bench::fail(filled.message);
    }
    const QString out = location + QStringLiteral("-export"), errors = location + QStringLiteral("-errors");
    const QString nowhere = QStringLiteral("/dev/null");
    const QString db = QStringLiteral("--db");
    struct Timed {
        QString work;
        QStringList arguments;
        int runs;
    };
    const std::vector<Timed> commands{
        {QStringLiteral("salary --help"), {QStringLiteral("--help")}, 300},
        {QStringLiteral("salary info"), {QStringLiteral("info"), db, location}, 300},
        {QStringLiteral("salary recompute"), {QStringLiteral("recompute"), QStringLiteral("--quiet"), db, location}, 100},
        {QStringLiteral("salary report cost --json"),
         {QStringLiteral("report"), QStringLiteral("cost"), QStringLiteral("--json"), db, location}, 100},
        {QStringLiteral("salary export-csv"), {QStringLiteral("export-csv"), out, QStringLiteral("--force"), db, location}, 100},
        {QStringLiteral("salary audit"), {QStringLiteral("audit"), db, location}, 100},
    };
    bench::printHeader();
    for (const Timed& c : commands) {
        const QStringList command = QStringList{salary} + c.arguments;
        std::vector<double> times, floor;
        for (int i = 0; i < c.runs; ++i) {
            times.push_back(bench::spawned(salary, c.arguments, nowhere, errors).seconds);
            floor.push_back(bench::spawned(floorCommand.first(), floorCommand.mid(1), nowhere, errors).seconds);
        }
        const char* size = c.arguments.contains(db) ? "SQLite" : "-";
        bench::printFigure(c.work, size, c.arguments.contains(db) ? 20 : c.runs, bench::median(times),
                           QStringLiteral("a Qt Core program printing a line"), bench::median(floor), 1.5);
        std::printf("median: %s %.2f ms, the Qt Core program %.2f ms; shared libraries loaded: %d and %d\n",
                    qUtf8Printable(c.work), bench::median(times) * 1e3, bench::median(floor) * 1e3,
                    librariesLoaded(command), librariesLoaded(floorCommand));
    }
    return 0;
}
