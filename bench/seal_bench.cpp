// salary audit seal, run as the program, on a backlog of change-log entries that a
// writer outside it left unsealed, beside the store's own set-based work on the same
// backlog in the same run: one UPDATE of every entry's seal, each from its own columns
// with no chain, through the store's own client (sqlite3's sha3, psql's sha256). The
// backlog is made as by hand, by the store's own client as its owner: employees
// inserted by one statement a million at a time, each logged by the triggers as an
// entry; the same backlog in two stores, one for the program and one for the floor.
// Making the backlogs is not timed. For the program, also its peak resident memory,
// which must not grow with the backlog.
//
//   seal_bench [ENTRIES]   (default 1,000,000; SALARY_BENCH_PG=postgresql://... for PostgreSQL)

#include "bench_stores.h"
#include "spawned.h"

#include "model/change_log_sql.h"
#include "model/sql_names.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace salary;
using bench::fail;

// Employees a statement of the backlog inserts: a million rows' entries go into one
// transaction at most, whatever the size.
constexpr qint64 kRowsPerStatement = 1'000'000;

struct Client {
    bool postgres = false;
    QString program;
    QString location;
};

bench::Run runSql(const Client& client, const QStringList& statements, const QTemporaryDir& dir) {
    QStringList arguments;
    if (client.postgres) {
        arguments << "-X" << "-q" << "-v" << "ON_ERROR_STOP=1" << "-d" << client.location;
        for (const QString& sql : statements)
            arguments << "-c" << sql;
    } else {
        arguments << "-bail" << client.location << statements.join(QStringLiteral("; "));
    }
    return bench::spawned(client.program, arguments, dir.filePath("out"), dir.filePath("errors"));
}

// A number the client prints for a query.
qint64 queried(const Client& client, const QString& sql, const QTemporaryDir& dir) {
    QStringList arguments;
    if (client.postgres)
        arguments << "-X" << "-q" << "-At" << "-d" << client.location << "-c" << sql;
    else
        arguments << "-readonly" << client.location << sql;
    bench::spawned(client.program, arguments, dir.filePath("out"), dir.filePath("errors"));
    QFile out(dir.filePath("out"));
    if (!out.open(QIODevice::ReadOnly))
        fail("no answer to " + sql);
    bool ok = false;
    const qint64 n = out.readAll().trimmed().toLongLong(&ok);
    if (!ok)
        fail("no number from " + sql);
    return n;
}

// Inserts employees E1, E2, ... until the log holds entries unsealed entries or more.
void makeBacklog(const Client& client, qint64 entries, const QTemporaryDir& dir) {
    QStringList statements;
    for (qint64 first = 1; first <= entries; first += kRowsPerStatement) {
        const qint64 last = std::min(entries, first + kRowsPerStatement - 1);
        statements << (client.postgres
                           ? QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") SELECT 'E' || n FROM "
                                            "generate_series(%1, %2) n")
                           : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                            "INSERT INTO \"SALARY\" (\"NAME\") SELECT 'E' || i FROM n"))
                          .arg(first)
                          .arg(last);
    }
    runSql(client, statements, dir);
}

QString unsealedCount() {
    return QStringLiteral("SELECT count(*) FROM %1 WHERE \"SEAL\" IS NULL").arg(model::quoted(model::kChangeLogTable));
}

// The floor: every unsealed entry's seal set by one UPDATE, a hash of the entry's own
// columns as a seal covers them, the chain left out.
QString floorSql(bool postgres) {
    QStringList pieces;
    for (const char* c : model::kChangeLogColumns)
        pieces << (postgres ? QStringLiteral("salary_seal_piece(%1::text)").arg(model::quoted(c))
                            : QStringLiteral("coalesce(length(CAST(%1 AS BLOB)) || ':' || %1, '-')").arg(model::quoted(c)));
    const QString material = pieces.join(QStringLiteral(" || "));
    return QStringLiteral("UPDATE %1 SET \"SEAL\" = %2 WHERE \"SEAL\" IS NULL")
        .arg(model::quoted(model::kChangeLogTable),
             postgres ? QStringLiteral("encode(sha256(convert_to(%1, 'UTF8')), 'hex')").arg(material)
                      : QStringLiteral("lower(hex(sha3(%1, 256)))").arg(material));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 entries = argc > 1 ? std::max<qint64>(1, std::atoll(argv[1])) : 1'000'000;

    bench::BenchStores stores;
    const QString program = stores.postgres() ? bench::psqlProgram()
                                              : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        fail("no sqlite3 on the path");
    Client sealed{stores.postgres(), program, {}}, floor{stores.postgres(), program, {}};
    // Closed again at once: the backlog is written by the client alone.
    stores.fresh(&sealed.location).reset();
    stores.fresh(&floor.location).reset();
    QTemporaryDir dir;

    QElapsedTimer making;
    making.start();
    makeBacklog(sealed, entries, dir);
    makeBacklog(floor, entries, dir);
    const qint64 backlog = queried(sealed, unsealedCount(), dir);
    std::fprintf(stderr, "backlog: %lld unsealed entries in each store (made in %.1f s, not timed)\n",
                 static_cast<long long>(backlog), static_cast<double>(making.elapsed()) / 1000);

    const bench::Run set = runSql(floor, {floorSql(floor.postgres)}, dir);
    const bench::Run seal =
        bench::spawned(QStringLiteral(SALARY_EXECUTABLE), {"audit", "seal", "--db", sealed.location},
                       dir.filePath("out"), dir.filePath("errors"));
    if (const qint64 left = queried(sealed, unsealedCount(), dir); left != 0)
        fail(QStringLiteral("salary audit seal left %1 entries unsealed").arg(left));
    if (queried(floor, unsealedCount(), dir) != 0)
        fail("the floor's UPDATE left entries unsealed");

    bench::printHeader();
    bench::printFigure(QStringLiteral("salary audit seal"), stores.engine(), backlog, seal.seconds,
                       QStringLiteral("one UPDATE of every seal, no chain"), set.seconds, 1.5);
    std::printf("salary audit seal's peak resident memory: %.1f MiB at %lld entries (the client's UPDATE: %.1f MiB)\n",
                seal.peakMiB, static_cast<long long>(backlog), set.peakMiB);
    return 0;
}
