// salary recompute, run as the program, on a generated store of employees with ten
// history rows each, beside its floors measured in the same run:
//  - recompute with every result blanked first, beside the store's own set-based
//    write of the same results: one UPDATE ... FROM per table, from tables that
//    already hold them (filled before, not timed), as a bulk writer with the store's
//    triggers as they are;
//  - recompute again with nothing changed, beside the store's own client reading the
//    columns recompute reads (sqlite3; psql's COPY ... TO STDOUT), as a process too;
//  - the peak resident memory of recompute, to compare between sizes.
// Each figure is the median of the rounds (3 unless told). Generating the store is
// not timed, nor is vacuuming a PostgreSQL store after a write of every result.
//
//   recompute_bench [EMPLOYEES [ROUNDS [unchanged]]]   (SALARY_BENCH_PG=postgresql://... for PostgreSQL)
// With "unchanged", only recompute with nothing changed beside reading the inputs: the
// quick figure at a large size. With SALARY_BENCH_STORE=FILE (SQLite), a copy of that
// store is measured instead of a generated one (EMPLOYEES then only names its size):
// the generated fill of a million employees through the program's bulk write takes
// most of an hour, an import-csv of the same office a minute or two.

#include "bench_stores.h"
#include "calc/employee_calc.h"
#include "copied_store.h"
#include "generated_store.h"
#include "model/change_log.h"
#include "model/store.h"
#include "spawned.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace salary;

using bench::fail;
using bench::kHistoryRows;
const QDate kToday(1998, 3, 16);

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

// What PostgreSQL's autovacuum does soon after a write of every row: vacuum and
// analyze the tables. Done here, untimed, before each timed run, so that none pays
// alone for marking the rows just written as visible, nor runs beside autovacuum.
void vacuumAfterWrites(model::Store& store) {
    if (!bench::isPostgres(store))
        return;
    QSqlQuery q(store.database());
    for (const char* table : {"SALARY", "SALPERS", "SALHIST"})
        exec(q, QStringLiteral("VACUUM (ANALYZE) \"%1\"").arg(QLatin1String(table)));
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
    vacuumAfterWrites(store);
}

// The results recompute stored, kept in tables of their own for the floor: keyed as
// the store's, so that the write looks each row up as recompute's does.
void keepResults(model::Store& store) {
    const auto& f = calc::fields();
    QStringList columns;
    for (const QString& c : f.salaryResults)
        columns << QLatin1Char('"') + c + QStringLiteral("\" DOUBLE PRECISION");
    QSqlQuery q(store.database());
    for (const QString& sql :
         {QStringLiteral("CREATE TABLE bench_salary (\"NAME\" VARCHAR(64) PRIMARY KEY, %1)").arg(columns.join(", ")),
          QStringLiteral("CREATE TABLE bench_history (\"ROW_ID\" BIGINT PRIMARY KEY, \"Total_Paid\" DOUBLE PRECISION)"),
          QStringLiteral("INSERT INTO bench_salary SELECT \"NAME\", %1 FROM \"SALARY\"").arg(quotedList(f.salaryResults)),
          QStringLiteral("INSERT INTO bench_history SELECT \"ROW_ID\", \"Total_Paid\" FROM \"SALHIST\""),
          QStringLiteral("ANALYZE")})
        exec(q, sql);
}

// Whether the store holds the results kept: recompute stored the same each time.
void checkResultsAsKept(model::Store& store) {
    QStringList differs;
    for (const QString& c : calc::fields().salaryResults)
        differs << QStringLiteral("s.\"%1\" IS DISTINCT FROM r.\"%1\"").arg(c);
    QSqlQuery q(store.database());
    for (const QString& sql :
         {QStringLiteral("SELECT COUNT(*) FROM \"SALARY\" s LEFT JOIN bench_salary r ON r.\"NAME\" = s.\"NAME\" WHERE %1")
              .arg(differs.join(" OR ")),
          QStringLiteral("SELECT COUNT(*) FROM \"SALHIST\" s LEFT JOIN bench_history r ON r.\"ROW_ID\" = s.\"ROW_ID\" "
                         "WHERE s.\"Total_Paid\" IS DISTINCT FROM r.\"Total_Paid\"")}) {
        // SQLite spells it IS NOT.
        exec(q, bench::isPostgres(store) ? sql : QString(sql).replace("IS DISTINCT FROM", "IS NOT"));
        if (!q.next() || q.value(0).toLongLong() != 0)
            fail("recompute stored other results than the first time: " + sql);
    }
}

// The floor: one UPDATE ... FROM per table from the kept results, in one transaction,
// as a bulk writer as recompute writes (the triggers that follow a window's writes row
// by row stand aside), with the change log's summary entry.
double timeFloor(model::Store& store) {
    QStringList sets;
    for (const QString& c : calc::fields().salaryResults)
        sets << QStringLiteral("\"%1\" = r.\"%1\"").arg(c);
    const QStringList updates{
        QStringLiteral("UPDATE \"SALARY\" SET %1 FROM bench_salary r WHERE \"SALARY\".\"NAME\" = r.\"NAME\"")
            .arg(sets.join(QStringLiteral(", "))),
        QStringLiteral("UPDATE \"SALHIST\" SET \"Total_Paid\" = r.\"Total_Paid\" FROM bench_history r "
                       "WHERE \"SALHIST\".\"ROW_ID\" = r.\"ROW_ID\"")};
    QSqlQuery q(store.database());
    QElapsedTimer t;
    t.start();
    if (bench::isPostgres(store)) {
        exec(q, "BEGIN");
        exec(q, "SELECT salary_begin_bulk()");
        for (const QString& sql : updates)
            exec(q, sql);
        exec(q, "SELECT salary_log_summary('the floor')");
    } else {
        exec(q, "BEGIN IMMEDIATE");
        if (QString error; !store.engine().setChangeContext(
                q, {QStringLiteral("bench"), QStringLiteral("bench"), true}, &error))
            fail(error);
        for (const QString& sql : updates)
            exec(q, sql);
        if (QString error; !store.engine().clearChangeContext(q, &error))
            fail(error);
    }
    exec(q, "COMMIT");
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The columns recompute reads, as its reads order them.
QStringList inputQueries() {
    const auto& f = calc::fields();
    return {QStringLiteral("SELECT s.\"NAME\", s.\"ROW_VERSION\", %1, %2, %3, s.\"RESULTS_VERSION\", s.\"RESULTS_FOR\" "
                           "FROM \"SALARY\" s LEFT JOIN \"SALPERS\" p ON p.\"NAME\" = s.\"NAME\" ORDER BY s.\"NAME\"")
                .arg(quotedList(f.salary, QStringLiteral("s")), quotedList(f.salpers, QStringLiteral("p")),
                     quotedList(f.salaryResults, QStringLiteral("s"))),
            QStringLiteral("SELECT \"NAME\", \"ROW_ID\", %1, %2 FROM \"SALHIST\" ORDER BY \"NAME\", \"Date_History\", "
                           "\"ROW_ID\"")
                .arg(quotedList(f.salhist), quotedList(f.salhistResults))};
}

struct Programs {
    QString salary = QStringLiteral(SALARY_EXECUTABLE);
    QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QString psql = bench::psqlProgram();
};

// The store's own client reading the inputs, every row to a file it throws away.
bench::Run readInputs(const model::Store& store, const QString& location, const Programs& programs,
                      const QTemporaryDir& dir) {
    QStringList arguments;
    if (bench::isPostgres(store)) {
        arguments << "-X" << "-q" << "-v" << "ON_ERROR_STOP=1" << "-d" << location;
        for (const QString& sql : inputQueries())
            arguments << "-c" << QStringLiteral("COPY (%1) TO STDOUT").arg(sql);
    } else {
        arguments << "-readonly" << location << inputQueries().join(QStringLiteral("; "));
    }
    return bench::spawned(bench::isPostgres(store) ? programs.psql : programs.sqlite3, arguments, dir.filePath("inputs"),
                          dir.filePath("stderr"));
}

bench::Run recompute(const QString& location, const Programs& programs, const QTemporaryDir& dir) {
    return bench::spawned(programs.salary,
                          {"recompute", "--quiet", "--db", location, "--as-of", kToday.toString(Qt::ISODate)},
                          dir.filePath("stdout"), dir.filePath("stderr"));
}

struct Rounds {
    std::vector<double> recompute, floor, unchanged, reading;
    double peakMiB = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bool unchangedOnly = argc > 3 && qstrcmp(argv[3], "unchanged") == 0;

    bench::BenchStores stores;
    const Programs programs;
    QTemporaryDir dir;
    QString location;
    std::unique_ptr<model::Store> store;
    if (const QString kept = qEnvironmentVariable("SALARY_BENCH_STORE"); !kept.isEmpty()) {
        location = dir.filePath("kept.sqlite");
        // Copied by SQLite itself, so that the kept store is never written.
        bench::spawned(programs.sqlite3, {"-readonly", kept, QStringLiteral("VACUUM INTO '%1'").arg(location)},
                       dir.filePath("stdout"), dir.filePath("stderr"));
        QString error;
        store = model::Store::open(location, &error);
        if (!store)
            fail(error);
        std::fprintf(stderr, "store: a copy of %s\n", qPrintable(kept));
    } else {
        store = stores.fresh(&location);
        QElapsedTimer generating;
        generating.start();
        bench::fillUntimed(*store, location, employees, kToday);
        std::fprintf(stderr, "store: %d employees, %d history rows each (generated in %.1f s, not timed)\n",
                     employees, kHistoryRows, static_cast<double>(generating.elapsed()) / 1000);
    }
    if (programs.sqlite3.isEmpty() && !bench::isPostgres(*store))
        fail("no sqlite3 on the path");

    // The first recompute gives the results the floor writes, and warms the page cache for all.
    recompute(location, programs, dir);
    vacuumAfterWrites(*store);
    Rounds r;
    if (!unchangedOnly)
        keepResults(*store);
    for (int round = 0; round < rounds; ++round) {
        if (!unchangedOnly) {
            blankResults(*store);
            r.floor.push_back(timeFloor(*store));
            blankResults(*store);
            const bench::Run all = recompute(location, programs, dir);
            r.recompute.push_back(all.seconds);
            r.peakMiB = std::max(r.peakMiB, all.peakMiB);
            checkResultsAsKept(*store);
            vacuumAfterWrites(*store);
        }
        const bench::Run none = recompute(location, programs, dir);
        r.unchanged.push_back(none.seconds);
        r.peakMiB = std::max(r.peakMiB, none.peakMiB);
        r.reading.push_back(readInputs(*store, location, programs, dir).seconds);
    }

    bench::printHeader();
    if (!unchangedOnly)
        bench::printFigure(QStringLiteral("salary recompute"), stores.engine(), employees, bench::median(r.recompute),
                           QStringLiteral("UPDATE ... FROM of the results"), bench::median(r.floor), 1.5);
    bench::printFigure(QStringLiteral("salary recompute, nothing changed"), stores.engine(), employees,
                       bench::median(r.unchanged),
                       bench::isPostgres(*store) ? QStringLiteral("psql COPY of the inputs") : QStringLiteral("sqlite3 reading the inputs"),
                       bench::median(r.reading), 1.1);
    std::printf("salary recompute's peak resident memory: %.1f MiB at %d employees\n", r.peakMiB, employees);
    return 0;
}
