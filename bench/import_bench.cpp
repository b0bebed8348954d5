// import-csv and import-paradox, run by the salary program into a fresh store, of
// the files export-csv and export-paradox wrote of a generated office, beside the
// engine's own bulk load of the same CSV files into the same tables and indexes with
// the store's triggers off: on SQLite, sqlite3's .import into plain text tables, then
// one INSERT ... SELECT per table in one transaction, the tables' triggers dropped; on
// PostgreSQL, psql's \copy straight into the three tables, their user triggers
// disabled (the generated office has no CAREER_LADDER values, which \copy would not
// read as numbers). The import writes what the floor leaves out: the change log's
// context and summary, the digests of the entered values, and what the store's
// triggers do for each row. Each figure is the median of the rounds (3, 1 above
// 100,000 employees); memory is the peak resident size of the importing process
// (import-paradox's reader child, which holds a block and its rows at a time, apart).
// Generating and exporting the office is not timed. After the rounds the store
// imported from each format must hold what was exported.
//
//   import_bench [EMPLOYEES] [ROUNDS]      (SALARY_BENCH_PG=postgresql://... for PostgreSQL;
//                                          SALARY_BENCH_FILES=DIR keeps the exported files there)

#include "bench_stores.h"
#include "copied_store.h"
#include "model/exchange/paradox_export.h"
#include "model/sql_names.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace salary;
using model::TableId;

constexpr std::array kTables{TableId::Salary, TableId::Salpers, TableId::Salhist};

struct Measured {
    double seconds = 0;
    double megabytes = 0;  // peak resident
};

// Runs the program with stdin from input (when given) and its output into log, and
// fails the benchmark unless it exits 0.
Measured runMeasured(const QStringList& command, const QString& input, const QString& log) {
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray in = QFile::encodeName(input.isEmpty() ? QStringLiteral("/dev/null") : input);
    const QByteArray out = QFile::encodeName(log);
    posix_spawn_file_actions_addopen(&files, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
        bench::fail(QStringLiteral("%1 cannot be started").arg(command.front()));
    posix_spawn_file_actions_destroy(&files);
    // The kernel carries a spawning process's peak over into the program it starts,
    // so the program's own peak is read from its memory map while it runs.
    int status = 0;
    double peakKb = 0;
    const QString statusFile = QStringLiteral("/proc/%1/status").arg(pid);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        QFile f(statusFile);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakKb = std::max(peakKb, line.mid(6).trimmed().split(' ').front().toDouble());
        usleep(10000);
    }
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile said(log);
        said.open(QIODevice::ReadOnly);
        bench::fail(command.join(u' ') + QStringLiteral(" failed:\n") + QString::fromUtf8(said.readAll()));
    }
    return {seconds, peakKb / 1024.0};
}

// What sqlite3's shell needs to bring a CSV cell of the field into its column.
QString cellValue(const model::FieldDef& f) {
    if (f.type == model::FieldType::Logical)
        return QStringLiteral("CASE %1 WHEN 'true' THEN 1 WHEN 'false' THEN 0 END").arg(model::quoted(f.name));
    return QStringLiteral("NULLIF(%1, '')").arg(model::quoted(f.name));
}

// The floor's script for sqlite3 or psql.
QString floorScript(const QString& dir, bool postgres) {
    QString script;
    QTextStream s(&script);
    const auto fileOf = [&](const model::TableDef& def) {
        return QDir(dir).filePath(QLatin1String(def.name) + QStringLiteral(".csv"));
    };
    if (postgres) {
        s << "\\set ON_ERROR_STOP on\nBEGIN;\n";
        for (const TableId id : kTables) {
            const model::TableDef& def = model::table(id);
            QStringList names;
            for (const auto& f : def.fields)
                names << model::quoted(f.name);
            s << "\\copy " << model::quoted(def.name) << " (" << names.join(QStringLiteral(", ")) << ") FROM '"
              << fileOf(def) << "' WITH (FORMAT csv, HEADER true)\n";
        }
        s << "COMMIT;\n";
        return script;
    }
    s << ".bail on\n.mode csv\n";
    for (const TableId id : kTables) {
        const model::TableDef& def = model::table(id);
        const QString staged = model::quoted(QStringLiteral("in_") + QLatin1String(def.name));
        QStringList columns;
        for (const auto& f : def.fields)
            columns << model::quoted(f.name) + QStringLiteral(" TEXT");
        s << "CREATE TEMP TABLE " << staged << " (" << columns.join(QStringLiteral(", ")) << ");\n";
        s << ".import --skip 1 --schema temp '" << fileOf(def) << "' " << staged << "\n";
    }
    s << "BEGIN;\n";
    for (const TableId id : kTables) {
        const model::TableDef& def = model::table(id);
        QStringList names, values;
        for (const auto& f : def.fields) {
            names << model::quoted(f.name);
            values << cellValue(f);
        }
        s << "INSERT INTO " << model::quoted(def.name) << " (" << names.join(QStringLiteral(", ")) << ") SELECT "
          << values.join(QStringLiteral(", ")) << " FROM " << model::quoted(QStringLiteral("in_") + QLatin1String(def.name))
          << ";\n";
    }
    s << "COMMIT;\n";
    return script;
}

// The floor's store: the store's triggers on the three tables dropped (SQLite) or
// disabled (PostgreSQL); the checks of the tables and their keys stay.
void turnTriggersOff(model::Store& store) {
    QSqlQuery q(store.database());
    QStringList sql;
    if (bench::isPostgres(store)) {
        for (const TableId id : kTables)
            sql << QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(model::quoted(model::table(id).name));
    } else {
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                   "tbl_name IN ('SALARY', 'SALPERS', 'SALHIST')")))
            bench::fail(q.lastError().text());
        while (q.next())
            sql << QStringLiteral("DROP TRIGGER %1").arg(model::quoted(q.value(0).toString()));
        q.finish();
    }
    for (const QString& s : sql)
        if (!q.exec(s))
            bench::fail(q.lastError().text());
}

QString digestOfExport(const model::Store& store, const QString& dir) {
    QString said;
    QTextStream out(&said), err(&said);
    if (exchange::exportCsv(dir, store, false, out, err) != exchange::kExitDone)
        bench::fail(said);
    QString all;
    for (const TableId id : kTables) {
        QFile f(QDir(dir).filePath(QLatin1String(model::table(id).name) + QStringLiteral(".csv")));
        if (!f.open(QIODevice::ReadOnly))
            bench::fail(f.fileName());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&f);
        all += QString::fromLatin1(hash.result().toHex());
        f.remove();
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : employees > 100000 ? 1 : 3;
    const QString salary = QCoreApplication::applicationDirPath() + QStringLiteral("/salary");
    bench::BenchStores stores;
    QTemporaryDir work;
    // SALARY_BENCH_FILES=DIR keeps the exported files there, to import them by hand.
    const QString files = qEnvironmentVariable("SALARY_BENCH_FILES", work.path());
    const QString csvDir = QDir(files).filePath(QStringLiteral("csv"));
    const QString paradoxDir = QDir(files).filePath(QStringLiteral("paradox"));
    const QString log = work.filePath(QStringLiteral("log"));
    QString exported;
    QString paradoxRefused;
    {
        QString location;
        auto store = stores.fresh(&location);
        bench::fillUntimed(*store, location, employees, QDate(1998, 3, 16));
        QDir().mkpath(csvDir);
        QDir().mkpath(paradoxDir);
        QString said;
        QTextStream out(&said), err(&said);
        if (exchange::exportCsv(csvDir, *store, false, out, err) != exchange::kExitDone)
            bench::fail(said);
        // A history table of more rows than a Paradox file has blocks for is refused
        // by export-paradox: then there is nothing for import-paradox to read.
        QString refused;
        QTextStream why(&refused);
        if (exchange::exportParadox(paradoxDir, *store, false, out, why) != exchange::kExitDone)
            paradoxRefused = refused.trimmed();
        exported = digestOfExport(*store, work.filePath(QStringLiteral("exported")));
    }
    const QString script = work.filePath(QStringLiteral("floor.sql"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            bench::fail(script);
        f.write(floorScript(csvDir, stores.postgres()).toUtf8());
    }
    const auto freshLocation = [&](bool triggersOff = false) {
        QString location;
        const auto store = stores.fresh(&location);  // the schema, then closed: the command opens it itself
        if (triggersOff)
            turnTriggersOff(*store);
        return location;
    };
    std::vector<double> csvTime, paradoxTime, floorTime, csvMemory, paradoxMemory, floorMemory;
    QString csvStore, paradoxStore;
    for (int round = 0; round < rounds; ++round) {
        csvStore = freshLocation();
        const Measured csv = runMeasured({salary, QStringLiteral("import-csv"), csvDir, QStringLiteral("--db"), csvStore},
                                         {}, log);
        Measured paradox;
        if (paradoxRefused.isEmpty()) {
            paradoxStore = freshLocation();
            paradox = runMeasured(
                {salary, QStringLiteral("import-paradox"), paradoxDir, QStringLiteral("--db"), paradoxStore}, {}, log);
        }
        const QString floorStore = freshLocation(true);
        const Measured floor = stores.postgres()
                                   ? runMeasured({bench::psqlProgram(), QStringLiteral("-q"), floorStore}, script, log)
                                   : runMeasured({QStringLiteral("sqlite3"), floorStore}, script, log);
        csvTime.push_back(csv.seconds);
        paradoxTime.push_back(paradox.seconds);
        floorTime.push_back(floor.seconds);
        csvMemory.push_back(csv.megabytes);
        paradoxMemory.push_back(paradox.megabytes);
        floorMemory.push_back(floor.megabytes);
    }
    for (const QString& location : {csvStore, paradoxStore}) {
        if (location.isEmpty())
            continue;
        QString error;
        const auto imported = model::Store::open(location, &error);
        if (!imported)
            bench::fail(error);
        if (digestOfExport(*imported, work.filePath(QStringLiteral("again-%1").arg(qHash(location)))) != exported)
            bench::fail(QStringLiteral("the store imported into %1 differs from the one exported").arg(location));
    }
    const QString floorName = stores.postgres() ? QStringLiteral("psql \\copy, triggers off")
                                                : QStringLiteral("sqlite3 .import, INSERT, no triggers");
    bench::printHeader();
    bench::printFigure(QStringLiteral("import-csv"), stores.engine(), employees, bench::median(csvTime), floorName,
                       bench::median(floorTime), 1.5);
    if (paradoxRefused.isEmpty())
        bench::printFigure(QStringLiteral("import-paradox"), stores.engine(), employees, bench::median(paradoxTime),
                           floorName, bench::median(floorTime), 1.5);
    else
        std::printf("import-paradox: not measured; export-paradox refused: %s\n", qPrintable(paradoxRefused));
    std::printf("peak resident MB: import-csv %.1f, import-paradox %.1f, floor %.1f (aim: at most 100)\n",
                bench::median(csvMemory), bench::median(paradoxMemory), bench::median(floorMemory));
    std::printf("round trip: every imported store exports the same files as the store exported\n");
    return 0;
}
