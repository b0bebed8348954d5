/*
 * Provides throwaway stores for benchmarks and prints their timings as table lines. The
 * BenchStores constructor reads the environment once and, for PostgreSQL, opens an admin
 * connection; fresh() uses it to create a schema per store, and the destructor to drop them. Any
 * failed step on the way ends the process through fail().
 */
#include "bench_stores.h"

#include "model/engine.h"
#include "model/store_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace salary::bench {

void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

BenchStores::BenchStores() : url_(qEnvironmentVariable("SALARY_BENCH_PG")) {
    if (!postgres())
        return;
    QString error;
    const auto where = model::parseStoreLocation(url_, &error);
    // A location of another engine is turned away too, because fresh() builds on CREATE SCHEMA and
    // search_path.
    if (!where || where->engine->name() != QLatin1String("PostgreSQL"))
        fail(QStringLiteral("SALARY_BENCH_PG: ") + error);
    // Set only once the URL has passed; a name here tells the destructor that there is a
    // connection to clean up.
    admin_ = QStringLiteral("bench-admin");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin_);
    model::connectTo(db, *where);
    if (!db.open())
        fail(db.lastError().text());
    // Keeps the server's notices quiet, such as the list of objects a DROP SCHEMA ... CASCADE
    // takes along.
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO WARNING"));
}

BenchStores::~BenchStores() {
    if (admin_.isEmpty() || qEnvironmentVariableIsSet("SALARY_BENCH_KEEP"))
        return;
    {
        // The handle lives in its own block because removeDatabase needs every copy of the
        // connection gone. The false keeps the lookup from opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(admin_, false);
        for (const QString& schema : std::as_const(schemas_))
            QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        db.close();
    }
    QSqlDatabase::removeDatabase(admin_);
}

std::unique_ptr<model::Store> BenchStores::fresh(QString* where) {
    ++next_;
    QString location;
    if (!postgres()) {
        location = dir_.filePath(QStringLiteral("bench-%1.sqlite").arg(next_));
    } else {
        // The process id keeps benchmarks running side by side apart, and the counter the stores
        // within one: process 4711 makes salary_bench_4711_1, then salary_bench_4711_2.
        const QString schema = QStringLiteral("salary_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(next_);
        QSqlQuery q(QSqlDatabase::database(admin_, false));
        if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)))
            fail(q.lastError().text());
        schemas_ << schema;
        // Makes every connection opened from this location work in the new schema. %3D is an
        // encoded equals sign, and the text is joined with + because arg() would take %3 for a
        // marker.
        location = url_ + (url_.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
                   QStringLiteral("options=-csearch_path%3D") + schema;
    }
    QString error;
    auto store = model::Store::open(location, &error);
    if (!store)
        fail(error);
    if (where)
        *where = location;
    return store;
}

// PostgreSQL names triggers per table, hence the ON clause; SQLite has one trigger per kind of
// change, as its triggers take a single event. A missing trigger is a failure, so call this once
// per store.
void dropChangeLogTriggers(model::Store& store) {
    QSqlQuery q(store.database());
    const QStringList sql = isPostgres(store)
                                ? QStringList{"DROP TRIGGER \"SALARY_LOG_CHANGE\" ON \"SALARY\"",
                                              "DROP TRIGGER \"SALPERS_LOG_CHANGE\" ON \"SALPERS\"",
                                              "DROP TRIGGER \"SALHIST_LOG_CHANGE\" ON \"SALHIST\"",
                                              "DROP TRIGGER \"LOCK_CHANGE_LOG\" ON \"SALARY\"",
                                              "DROP TRIGGER \"LOCK_CHANGE_LOG\" ON \"SALPERS\"",
                                              "DROP TRIGGER \"LOCK_CHANGE_LOG\" ON \"SALHIST\""}
                                : QStringList{"DROP TRIGGER \"SALARY_LOG_INSERT\"",  "DROP TRIGGER \"SALARY_LOG_DELETE\"",
                                              "DROP TRIGGER \"SALARY_LOG_UPDATE\"",  "DROP TRIGGER \"SALPERS_LOG_INSERT\"",
                                              "DROP TRIGGER \"SALPERS_LOG_DELETE\"", "DROP TRIGGER \"SALPERS_LOG_UPDATE\"",
                                              "DROP TRIGGER \"SALHIST_LOG_INSERT\"", "DROP TRIGGER \"SALHIST_LOG_DELETE\"",
                                              "DROP TRIGGER \"SALHIST_LOG_UPDATE\""};
    for (const QString& s : sql)
        if (!q.exec(s))
            fail(q.lastError().text());
}

QString psqlProgram() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (!onPath.isEmpty())
        return onPath;
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (versions.isEmpty())
        fail("no psql");
    return QStringLiteral("/usr/lib/postgresql/%1/bin/psql").arg(versions.last());
}

// Sorts its own copy and needs at least one value. An even count gives the upper of the middle
// two: 4, 1, 3, 2 yields 3.
double median(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The column widths match those in printFigure; change them together.
void printHeader() {
    std::printf("%-34s %-10s %9s %10s  %-36s %10s %7s %5s\n", "work", "store", "size", "time s", "floor", "floor s",
                "ratio", "aim");
}

// The ratio is time over floor, so 0.6 s against 0.4 s prints 1.50; the floor must not be zero.
// The aim is only printed beside it, not checked.
void printFigure(const QString& work, const char* engine, qint64 size, double seconds, const QString& floor,
                 double floorSeconds, double aim) {
    std::printf("%-34s %-10s %9lld %10.3f  %-36s %10.3f %7.2f %5.1f\n", qPrintable(work), engine,
                static_cast<long long>(size), seconds, qPrintable(floor), floorSeconds, seconds / floorSeconds, aim);
    // Shows each line at once even when the output goes to a pipe or file, where it would be held
    // back in the buffer.
    std::fflush(stdout);
}

}  // namespace salary::bench
