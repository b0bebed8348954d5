// Every report of the report table in every output it has, as the program makes it:
// `salary report ...` run on a generated store of employees with ten history rows each, one in two with a step
// increase and one in three with a grade increase falling due within a year of today.
// For each run: the time, the peak resident memory of the process (its floor: that of
// `salary info` on the same store) and the size of what it wrote. Generating the
// store is not timed.
//
//   report_bench [EMPLOYEES [SALARY]]   SALARY: another build of the program to measure
// With SALARY_BENCH_STORE=FILE the store is kept in FILE, and used as it is when FILE
// already exists (filling a million employees takes minutes). With SALARY_BENCH_JOBS=N
// N reports run at once (their times then taken beside each other; peak memory is each
// one's own). The store is filled by
// a process of its own: a process spawned counts the peak memory of the one that
// spawned it, which is kept small.

#include "bench_stores.h"
#include "spawned.h"
#include "generated_store.h"

#include "model/store.h"
#include "reports/report_table.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace salary;
using bench::fail;

const QDate kToday(1998, 3, 16);

// The generated office, with the increases the due report lists.
void fillStore(const QString& file, int employees) {
    QString error;
    auto store = model::Store::open(file, &error);
    if (!store)
        fail(error);
    bench::GeneratedOffice office(employees, kToday);
    int i = 0;
    while (!office.done()) {
        std::vector<model::Record> page = office.nextPage(bench::kFillPage);
        for (model::Record& r : page) {
            if (r.table != model::TableId::Salary)
                continue;
            if (i % 2 == 0)
                r.setValue("DATE_NEXT_step", kToday.addDays(i % 500 - 200));
            if (i % 3 == 0)
                r.setValue("Date_next_grade", kToday.addDays(i % 700 - 300));
            ++i;
        }
        if (const auto loaded = store->load(page, false); !loaded.ok())
            fail(loaded.message);
    }
}

// The runs of each report: every level of --by, and at the finest the year projected to
// September 30 and by month beside the year before; the due report a year ahead.
std::vector<QStringList> settingsOf(const reports::Report& r) {
    switch (r.kind) {
    case reports::ReportKind::Cost: {
        std::vector<QStringList> runs;
        const auto by = std::find_if(reports::reportOptions().begin(), reports::reportOptions().end(),
                                     [](const reports::ReportOption& o) { return o.name == QLatin1String("--by"); });
        const QStringList levels = by->value.split(QLatin1Char('|'));
        for (const QString& level : levels)
            runs.push_back({"--by", level});
        runs.push_back({"--by", levels.last(), "--projection"});
        runs.push_back({"--by", levels.last(), "--projection", "--by-month", "--compare"});
        return runs;
    }
    case reports::ReportKind::Due: return {{"--within", "365"}};
    case reports::ReportKind::Sheet: return {{}};
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "fill") == 0) {
        fillStore(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const QString salary = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SALARY_EXECUTABLE);

    QTemporaryDir dir;
    QString store = qEnvironmentVariable("SALARY_BENCH_STORE");
    if (store.isEmpty())
        store = dir.filePath("bench.sqlite");
    if (!QFileInfo::exists(store)) {
        const bench::Run filled = bench::spawned(QCoreApplication::applicationFilePath(),
                                    {"fill", QString::number(employees), store}, dir.filePath("stdout"),
                                    dir.filePath("stderr"));
        std::printf("store filled in %.1f s\n", filled.seconds);
    }
    qputenv("SALARY_LOCALE", "en_US");
    qputenv("SALARY_AS_OF", kToday.toString(Qt::ISODate).toLatin1());

    std::printf("store: %d employees, %d history rows each; the program: %s\n", employees, bench::kHistoryRows,
                qPrintable(salary));
    std::printf("%-68s %-8s %9s %9s %10s %10s\n", "work", "store", "size", "time s", "peak MiB", "wrote MiB");
    struct Job {
        QString work;
        QStringList arguments;
        QString file;  // what it writes, or empty for its standard output
        bench::Run run;
        double wroteMiB = 0;
        bool done = false;
    };
    std::vector<Job> jobs{{QStringLiteral("salary info (the floor)"), {"info"}, {}, {}, 0, false}};
    const QString someone = QStringLiteral("Employee %1").arg(employees / 2, 6, 10, QLatin1Char('0'));
    for (const reports::Report& r : reports::reportTable())
        for (const QStringList& settings : settingsOf(r))
            for (const reports::ReportOutput output : r.outputs) {
                const QString option = reports::outputOption(output);
                const QString file = output == reports::ReportOutput::Json
                                         ? QString()
                                         : dir.filePath(QStringLiteral("report-%1.%2").arg(jobs.size()).arg(option.mid(2)));
                QStringList work{"report", r.name}, arguments = work;
                if (!r.argument.isEmpty()) {
                    work << r.argument;
                    arguments << someone;
                }
                work << settings << option;
                arguments << settings << option;
                if (!file.isEmpty())
                    arguments << file;
                jobs.push_back({work.join(QLatin1Char(' ')), arguments, file, {}, 0, false});
            }

    // Each line once it and every line before it are done, in the table's order.
    std::mutex printing;
    std::size_t printed = 0;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            Job& job = jobs[i];
            const QString out = dir.filePath(QStringLiteral("stdout-%1").arg(i));
            job.run = bench::spawned(salary, job.arguments + QStringList{"--db", store}, out,
                                     dir.filePath(QStringLiteral("stderr-%1").arg(i)), bench::Ending::MayRefuse);
            const QString wrote = job.file.isEmpty() ? out : job.file;
            job.wroteMiB = static_cast<double>(QFileInfo(wrote).size()) / (1 << 20);
            QFile::remove(wrote);
            const std::lock_guard lock(printing);
            job.done = true;
            for (; printed < jobs.size() && jobs[printed].done; ++printed) {
                const Job& j = jobs[printed];
                std::printf("%-68s %-8s %9d %9.2f %10.1f %10.1f\n", qPrintable(j.work), "SQLite", employees,
                            j.run.seconds, j.run.peakMiB, j.wroteMiB);
                if (!j.run.refused.isEmpty())
                    std::printf("    refused: %s\n", qPrintable(j.run.refused));
            }
            std::fflush(stdout);
        }
    };
    const int together = std::max(1, qEnvironmentVariableIntValue("SALARY_BENCH_JOBS"));
    std::vector<std::thread> workers;
    for (int w = 0; w < together; ++w)
        workers.emplace_back(work);
    for (std::thread& w : workers)
        w.join();
    return 0;
}
