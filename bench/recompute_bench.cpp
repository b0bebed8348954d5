// recompute on a generated store of employees with ten history rows each, beside its
// floors measured in the same run:
//  - recompute with every result blanked first, beside one set-based write of the same
//    results (a temporary table filled with prepared inserts, or psql's \copy on
//    PostgreSQL, then one UPDATE ... FROM per table; on SQLite also the UPDATEs
//    alone); with the change log's triggers in place, and again with them dropped;
//  - recompute again with nothing changed, which writes nothing, beside reading the
//    inputs with one plain query per table;
//  - the peak resident memory recompute adds, to compare between sizes.
// Each figure is the median of the rounds (3 unless told). Generating the store is
// not timed, nor is vacuuming a PostgreSQL store after recompute wrote every result.
//
//   recompute_bench [EMPLOYEES [ROUNDS [unchanged]]]   (SALARY_BENCH_PG=postgresql://... for PostgreSQL)
// With "unchanged", only recompute with nothing changed beside reading the inputs: the
// quick figure at a large size.

#include "app/recompute.h"
#include "bench_stores.h"
#include "calc/employee_calc.h"
#include "copied_store.h"
#include "generated_store.h"
#include "model/change_log.h"
#include "model/engines.h"
#include "model/engine.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace salary;

using bench::fail;
using bench::kHistoryRows;
const QDate kToday(1998, 3, 16);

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

// A line of /proc/self/status, in kB.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').front().toLongLong();
    return -1;
}

// Starts a new peak of resident memory from what is resident now.
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Timed {
    double seconds = 0;
    qint64 addedKb = 0;  // peak resident memory beyond what was resident before
};

Timed timeRecompute(model::Store& store) {
    resetPeakMemory();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const auto written = app::Recompute(store, kToday, [](const calc::EmployeeCalc&) {});
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (!written.ok())
        fail(written.message);
    return {seconds, statusKb("VmHWM:") - before};
}

void exec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql))
        fail(sql + ": " + q.lastError().text());
}

QString quotedList(const QStringList& names, const QString& alias = {}) {
    QStringList list;
    for (const QString& n : names)
        list << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QLatin1Char('"') + n + QLatin1Char('"');
    return list.join(QStringLiteral(", "));
}

// Blanks every result, and what they were computed from, so that the next write
// computes and stores all of them. Not timed; on PostgreSQL with the triggers off,
// which would take minutes for ten million rows (the blanking is not logged).
void blankResults(model::Store& store) {
    QSqlQuery q(store.database());
    QStringList salary{QStringLiteral("\"RESULTS_VERSION\" = NULL")}, history;
    for (const QString& c : calc::fields().salaryResults)
        salary << QLatin1Char('"') + c + QStringLiteral("\" = NULL");
    for (const QString& c : calc::fields().salhistResults)
        history << QLatin1Char('"') + c + QStringLiteral("\" = NULL");
    if (bench::isPostgres(store))
        exec(q, QStringLiteral("SET session_replication_role = replica"));
    exec(q, QStringLiteral("UPDATE \"SALARY\" SET ") + salary.join(QStringLiteral(", ")));
    exec(q, QStringLiteral("UPDATE \"SALHIST\" SET ") + history.join(QStringLiteral(", ")));
    if (bench::isPostgres(store))
        exec(q, QStringLiteral("SET session_replication_role = DEFAULT"));
}

QString csvNumber(const QVariant& v) {
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// The set-based write both floors share: a temporary table per table, then one
// UPDATE ... FROM each.
QStringList setBasedUpdates() {
    QStringList sets;
    for (const QString& c : calc::fields().salaryResults)
        sets << QStringLiteral("\"%1\" = r.\"%1\"").arg(c);
    return {QStringLiteral("UPDATE \"SALARY\" SET %1 FROM bench_salary r WHERE \"SALARY\".\"NAME\" = r.\"NAME\"")
                .arg(sets.join(QStringLiteral(", "))),
            QStringLiteral("UPDATE \"SALHIST\" SET \"Total_Paid\" = r.\"Total_Paid\" FROM bench_history r "
                           "WHERE \"SALHIST\".\"ROW_ID\" = r.\"ROW_ID\"")};
}

QStringList stagingTables() {
    QStringList columns;
    for (const QString& c : calc::fields().salaryResults)
        columns << QLatin1Char('"') + c + QStringLiteral("\" DOUBLE PRECISION");
    return {QStringLiteral("CREATE TEMPORARY TABLE bench_salary (\"NAME\" VARCHAR(64) PRIMARY KEY, %1)")
                .arg(columns.join(QStringLiteral(", "))),
            QStringLiteral("CREATE TEMPORARY TABLE bench_history (\"ROW_ID\" BIGINT PRIMARY KEY, "
                           "\"Total_Paid\" DOUBLE PRECISION)")};
}

// Filling the temporary tables through Qt, and the UPDATE ... FROM alone, timed apart.
struct Floor {
    double staging = 0, update = 0;
};

Floor timeSqliteFloor(model::Store& store, const Results& results, const std::vector<qint64>& rowIds) {
    QSqlDatabase db = store.database();
    QSqlQuery q(db), salary(db), history(db);
    QElapsedTimer t;
    t.start();
    for (const QString& sql : stagingTables())
        exec(q, sql);
    exec(q, "BEGIN IMMEDIATE");
    // As a bulk writer, as recompute writes: the triggers that follow a window's
    // writes row by row stand aside.
    if (QString error; !store.engine()
                               .setChangeContext(q, {QStringLiteral("bench"), QStringLiteral("bench"), true}, &error))
        fail(error);
    if (!salary.prepare(QStringLiteral("INSERT INTO bench_salary VALUES (?, ?, ?, ?, ?, ?, ?)")) ||
        !history.prepare(QStringLiteral("INSERT INTO bench_history VALUES (?, ?)")))
        fail(salary.lastError().text() + history.lastError().text());
    for (const auto& [name, values] : results.employees) {
        salary.addBindValue(name);
        for (const QVariant& v : values)
            salary.addBindValue(v);
        if (!salary.exec())
            fail(salary.lastError().text());
    }
    for (std::size_t i = 0; i < rowIds.size(); ++i) {
        history.addBindValue(rowIds[i]);
        history.addBindValue(blankable(results.totalPaid[i]));
        if (!history.exec())
            fail(history.lastError().text());
    }
    Floor floor;
    floor.staging = static_cast<double>(t.nsecsElapsed()) / 1e9;
    t.restart();
    for (const QString& sql : setBasedUpdates())
        exec(q, sql);
    if (QString error; !store.engine().clearChangeContext(q, &error))
        fail(error);
    exec(q, "COMMIT");
    floor.update = static_cast<double>(t.nsecsElapsed()) / 1e9;
    exec(q, "DROP TABLE bench_salary");
    exec(q, "DROP TABLE bench_history");
    return floor;
}

// The results as CSV files for \copy, written before the floor is timed.
void writeCsv(const QString& salaryFile, const QString& historyFile, const Results& results,
              const std::vector<qint64>& rowIds) {
    QFile s(salaryFile), h(historyFile);
    if (!s.open(QIODevice::WriteOnly) || !h.open(QIODevice::WriteOnly))
        fail("cannot write the floor's CSV files");
    QTextStream so(&s), ho(&h);
    for (const auto& [name, values] : results.employees) {
        so << name;
        for (const QVariant& v : values)
            so << ',' << csvNumber(v);
        so << '\n';
    }
    for (std::size_t i = 0; i < rowIds.size(); ++i)
        ho << rowIds[i] << ',' << csvNumber(blankable(results.totalPaid[i])) << '\n';
}

double timePostgresFloor(const QString& location, const QString& salaryFile, const QString& historyFile) {
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-d"), location, QStringLiteral("-c"), QStringLiteral("BEGIN"),
                     QStringLiteral("-c"), QStringLiteral("SELECT salary_begin_bulk()")};
    for (const QString& sql : stagingTables())
        args << QStringLiteral("-c") << sql;
    args << QStringLiteral("-c") << QStringLiteral("\\copy bench_salary FROM '%1' WITH (FORMAT csv)").arg(salaryFile)
         << QStringLiteral("-c") << QStringLiteral("\\copy bench_history FROM '%1' WITH (FORMAT csv)").arg(historyFile);
    for (const QString& sql : setBasedUpdates())
        args << QStringLiteral("-c") << sql;
    args << QStringLiteral("-c") << QStringLiteral("SELECT salary_log_summary('the floor')") << QStringLiteral("-c")
         << QStringLiteral("COMMIT");
    QProcess psql;
    QElapsedTimer t;
    t.start();
    psql.start(bench::psqlProgram(), args);
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
        fail(QStringLiteral("psql: ") + QString::fromLocal8Bit(psql.readAllStandardError()));
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// What recompute reads, with one plain query per table, every value taken.
double timeReadInputs(model::Store& store) {
    const auto& f = calc::fields();
    const QString employees =
        QStringLiteral("SELECT s.\"NAME\", s.\"ROW_VERSION\", %1, %2 FROM \"SALARY\" s LEFT JOIN \"SALPERS\" p "
                       "ON p.\"NAME\" = s.\"NAME\" ORDER BY s.\"NAME\"")
            .arg(quotedList(f.salary, QStringLiteral("s")), quotedList(f.salpers, QStringLiteral("p")));
    const QString history = QStringLiteral("SELECT \"NAME\", \"ROW_ID\", %1 FROM \"SALHIST\" ORDER BY \"NAME\", "
                                           "(\"Date_History\" IS NULL), \"Date_History\", \"ROW_ID\"")
                                .arg(quotedList(f.salhist));
    QElapsedTimer t;
    t.start();
    qint64 values = 0;
    for (const QString& sql : {employees, history}) {
        QSqlQuery q(store.database());
        q.setForwardOnly(true);
        exec(q, sql);
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                values += q.value(c).isNull() ? 0 : 1;
    }
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (values == 0)
        fail("read no inputs");
    return seconds;
}

// What PostgreSQL's autovacuum does soon after a write of every row: vacuum and
// analyze the tables. Done here, untimed, before the reads that are timed, so that the
// first of them does not pay alone for marking the rows just written as visible, nor
// run beside autovacuum.
void vacuumAfterWrites(model::Store& store) {
    if (!bench::isPostgres(store))
        return;
    QSqlQuery q(store.database());
    for (const char* table : {"SALARY", "SALPERS", "SALHIST"})
        exec(q, QStringLiteral("VACUUM (ANALYZE) \"%1\"").arg(QLatin1String(table)));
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

struct Rounds {
    std::vector<double> recompute, floor, updateOnly, unchanged, reading;
    qint64 peakAddedKb = 0;
};

Rounds measure(model::Store& store, const QString& location, const Results& results, const std::vector<qint64>& rowIds,
               const QString& salaryFile, const QString& historyFile, int rounds) {
    Rounds r;
    for (int round = 0; round < rounds; ++round) {
        blankResults(store);
        if (bench::isPostgres(store)) {
            r.floor.push_back(timePostgresFloor(location, salaryFile, historyFile));
        } else {
            const Floor f = timeSqliteFloor(store, results, rowIds);
            r.floor.push_back(f.staging + f.update);
            r.updateOnly.push_back(f.update);
        }
        blankResults(store);
        const Timed all = timeRecompute(store);
        vacuumAfterWrites(store);
        const Timed none = timeRecompute(store);
        r.recompute.push_back(all.seconds);
        r.unchanged.push_back(none.seconds);
        r.peakAddedKb = std::max({r.peakAddedKb, all.addedKb, none.addedKb});
        r.reading.push_back(timeReadInputs(store));
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bool unchangedOnly = argc > 3 && qstrcmp(argv[3], "unchanged") == 0;

    bench::BenchStores stores;
    QString location;
    auto store = stores.fresh(&location);
    QElapsedTimer generating;
    generating.start();
    bench::fillUntimed(*store, location, employees, kToday);
    std::fprintf(stderr, "store: %d employees, %d history rows each (generated in %.1f s, not timed)\n", employees,
                 kHistoryRows, static_cast<double>(generating.elapsed()) / 1000);

    const Results results = resultsOf(*store);  // also warms the page cache for all
    if (unchangedOnly) {
        vacuumAfterWrites(*store);
        std::vector<double> unchanged, reading;
        for (int round = 0; round < rounds; ++round) {
            unchanged.push_back(timeRecompute(*store).seconds);
            reading.push_back(timeReadInputs(*store));
        }
        bench::printHeader();
        bench::printFigure(QStringLiteral("recompute, nothing changed"), stores.engine(), employees,
                           bench::median(unchanged), QStringLiteral("reading the inputs"), bench::median(reading), 1.2);
        return 0;
    }
    const std::vector<qint64> rowIds = historyRowIds(*store);
    if (rowIds.size() != results.totalPaid.size())
        fail("the history rows read differ from those recomputed");
    QTemporaryDir csv;
    const QString salaryFile = csv.filePath("salary.csv"), historyFile = csv.filePath("history.csv");
    if (bench::isPostgres(*store))
        writeCsv(salaryFile, historyFile, results, rowIds);

    const Rounds logged = measure(*store, location, results, rowIds, salaryFile, historyFile, rounds);
    bench::dropChangeLogTriggers(*store);
    const Rounds unlogged = measure(*store, location, results, rowIds, salaryFile, historyFile, rounds);
    if (resultsOf(*store).employees != results.employees)
        fail("recompute stored other results than the first time");

    const QString floor = bench::isPostgres(*store) ? QStringLiteral("\\copy + UPDATE ... FROM")
                                              : QStringLiteral("temp table + UPDATE ... FROM");
    bench::printHeader();
    bench::printFigure(QStringLiteral("recompute"), stores.engine(), employees, bench::median(logged.recompute), floor,
                       bench::median(logged.floor), 2);
    if (!logged.updateOnly.empty())
        bench::printFigure(QStringLiteral("recompute"), stores.engine(), employees, bench::median(logged.recompute),
                           QStringLiteral("UPDATE ... FROM alone"), bench::median(logged.updateOnly), 2);
    bench::printFigure(QStringLiteral("recompute, no change log"), stores.engine(), employees,
                       bench::median(unlogged.recompute), floor, bench::median(unlogged.floor), 2);
    bench::printFigure(QStringLiteral("recompute, nothing changed"), stores.engine(), employees,
                       bench::median(logged.unchanged), QStringLiteral("reading the inputs"),
                       bench::median(logged.reading), 1.2);
    std::printf("recompute's peak resident memory beyond the benchmark's own: %.1f MB at %d employees\n",
                static_cast<double>(std::max(logged.peakAddedKb, unlogged.peakAddedKb)) / 1024, employees);
    return 0;
}
