// Inserting employees into a store with the program's schema, the employee count
// kept by its triggers, beside the same insert into a store whose count triggers are
// dropped. Once as one statement of every row, once in statements of 1,000 rows, as
// an import sends them. Each figure is the median of three rounds; the rows are
// deleted again between rounds, untimed.
//
//   employee_count_bench [EMPLOYEES]      (SALARY_BENCH_PG=postgresql://... for PostgreSQL)

#include "bench_stores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace salary;

constexpr int kRounds = 3;
constexpr int kStatementRows = 1000;

void exec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql))
        bench::fail(sql + ": " + q.lastError().text());
}

// Rows from..to-1 of the generated names, in one statement.
QString insertSql(bool postgres, int from, int to) {
    return postgres ? QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") SELECT 'Employee ' || lpad(i::text, 8, '0') "
                                     "FROM generate_series(%1, %2) i")
                          .arg(from)
                          .arg(to - 1)
                    : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                     "INSERT INTO \"SALARY\" (\"NAME\") SELECT printf('Employee %08d', i) FROM n")
                          .arg(from)
                          .arg(to - 1);
}

double timeInsert(model::Store& store, int employees, int perStatement) {
    QSqlQuery q(store.database());
    const bool postgres = bench::isPostgres(store);
    QElapsedTimer t;
    t.start();
    exec(q, postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    for (int from = 0; from < employees; from += perStatement)
        exec(q, insertSql(postgres, from, std::min(employees, from + perStatement)));
    exec(q, QStringLiteral("COMMIT"));
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    exec(q, QStringLiteral("DELETE FROM \"SALARY\""));
    return seconds;
}

void dropCountTriggers(model::Store& store) {
    QSqlQuery q(store.database());
    const QString on = bench::isPostgres(store) ? QStringLiteral(" ON \"SALARY\"") : QString();
    exec(q, QStringLiteral("DROP TRIGGER \"SALARY_COUNT_INSERT\"") + on);
    exec(q, QStringLiteral("DROP TRIGGER \"SALARY_COUNT_DELETE\"") + on);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    bench::BenchStores stores;
    auto counted = stores.fresh();
    auto floor = stores.fresh();
    dropCountTriggers(*floor);
    bench::printHeader();
    for (const int perStatement : {employees, kStatementRows}) {
        std::vector<double> withCount, without;
        for (int round = 0; round < kRounds; ++round) {
            without.push_back(timeInsert(*floor, employees, perStatement));
            withCount.push_back(timeInsert(*counted, employees, perStatement));
        }
        if (counted->employeeCount() != 0)
            bench::fail(QStringLiteral("the count is %1 after deleting every employee").arg(counted->employeeCount()));
        const QString work = perStatement == employees ? QStringLiteral("insert, one statement")
                                                       : QStringLiteral("insert, 1,000 rows a statement");
        bench::printFigure(work, stores.engine(), employees, bench::median(withCount),
                           QStringLiteral("same, count triggers dropped"), bench::median(without), 1.2);
    }
    return 0;
}
