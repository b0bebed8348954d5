#pragma once

#include "model/engine.h"
#include "model/store.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace salary::bench {

[[noreturn]] void fail(const QString& what);

// Where a benchmark's stores live: SQLite files in a temporary folder, or, when
// SALARY_BENCH_PG holds a postgresql:// URL of a throwaway database, a schema of their
// own there, dropped at the end (kept when SALARY_BENCH_KEEP is set, to look at them
// afterwards with psql).
class BenchStores {
public:
    BenchStores();
    ~BenchStores();
    BenchStores(const BenchStores&) = delete;
    BenchStores& operator=(const BenchStores&) = delete;

    bool postgres() const { return !url_.isEmpty(); }
    const char* engine() const { return postgres() ? "PostgreSQL" : "SQLite"; }
    // An empty store with the program's own schema.
    std::unique_ptr<model::Store> fresh(QString* location = nullptr);

private:
    QString url_;
    QTemporaryDir dir_;
    QString admin_;
    QStringList schemas_;
    int next_ = 0;
};

// Drops the triggers that log each changed value; the program's own part of the log
// (the context, the summary, the seal) stays.
void dropChangeLogTriggers(model::Store& store);

// psql on the path, or that of the newest PostgreSQL installed.
QString psqlProgram();

double median(std::vector<double> seconds);

// One line of the table every benchmark prints: the work, its size, the time, the
// floor beside it measured in the same run, and their ratio against the aim.
void printHeader();
void printFigure(const QString& work, const char* engine, qint64 size, double seconds, const QString& floor,
                 double floorSeconds, double aim);

// Measured and checked per engine: where the floor or the expected figure differs.
inline bool isPostgres(const model::Store& store) { return store.engine().name() == QLatin1String("PostgreSQL"); }

}  // namespace salary::bench
