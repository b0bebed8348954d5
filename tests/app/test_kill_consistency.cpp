// Saves, recompute and imports killed with SIGKILL at a random moment leave the store
// as it was before or as the whole write leaves it, never in between. The size and the
// number of kills come from SALARY_KILL_EMPLOYEES and SALARY_KILL_ROUNDS, so that the
// same check runs by hand on a large store.
#include "generated_store.h"
#include "support/salary_process.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <random>

using namespace salary;

namespace {

int fromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

const QDate kToday(2026, 3, 16);

// Every row of the three tables and the employee count, in a fixed order, and the
// number of change-log entries: what an all-or-nothing write may change only whole.
struct StoreState {
    QByteArray digest;
    qint64 employees = -1;
    qint64 logEntries = -1;
    QString integrity;
    bool operator==(const StoreState& o) const {
        return digest == o.digest && employees == o.employees && logEntries == o.logEntries;
    }
};

StoreState stateOf(const QString& file) {
    StoreState state;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kill-check"));
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open the store to check it");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* sql : {"SELECT * FROM SALARY ORDER BY NAME", "SELECT * FROM SALPERS ORDER BY NAME",
                                "SELECT * FROM SALHIST ORDER BY NAME, ROW_ID", "SELECT * FROM SALARY_COUNT"}) {
            if (!q.exec(QString::fromLatin1(sql)))
                qFatal("cannot read the store to check it");
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    hash.addData(q.value(c).toString().toUtf8().append('\x1f'));
        }
        state.digest = hash.result();
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM SALARY")) && q.next())
            state.employees = q.value(0).toLongLong();
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM SALARY_CHANGE_LOG")) && q.next())
            state.logEntries = q.value(0).toLongLong();
        if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
            state.integrity = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kill-check"));
    return state;
}

// A copy of a closed store, with its write-ahead log.
void copyStore(const QString& from, const QString& to) {
    for (const char* suffix : {"", "-wal"}) {
        QFile::remove(to + QLatin1String(suffix));
        if (QFile::exists(from + QLatin1String(suffix)) && !QFile::copy(from + QLatin1String(suffix), to + QLatin1String(suffix)))
            qFatal("cannot copy the store");
    }
    QFile::remove(to + QStringLiteral("-shm"));
}

QProcess* startSalary(const QStringList& args, QObject* parent) {
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SALARY_DB");
    env.remove("SALARY_AS_OF");
    p->setProcessEnvironment(env);
    p->start(SALARY_EXECUTABLE, args);
    return p;
}

// The save loop, run in a child process: each save sets one employee's POSITION and
// the Org_Code of every one of its history rows to the same mark, in one write, and
// prints the mark once the write returned.
int saveLoop(const QString& location, int firstMark) {
    QString error;
    auto store = model::Store::open(location, &error);
    if (!store)
        return 2;
    std::optional<model::Record> employee = store->firstEmployee();
    for (int mark = firstMark;; ++mark) {
        if (!employee)
            employee = store->firstEmployee();
        const QString code = QStringLiteral("%1").arg(mark % 1000000, 6, 10, QLatin1Char('0'));
        std::vector<model::RowChange> changes;
        model::Record after = *employee;
        after.setValue("POSITION", QStringLiteral("saved ") + code);
        changes.push_back({model::RowChange::Kind::Update, *employee, after});
        for (const model::Record& row : store->historyOf(employee->name())) {
            model::Record changed = row;
            changed.setValue("Org_Code", code);
            changes.push_back({model::RowChange::Kind::Update, row, changed});
        }
        if (const auto written = store->apply(changes); !written.ok())
            return 3;
        std::printf("%s\n", qPrintable(code));
        std::fflush(stdout);
        employee = store->employeeAfter(employee->name());
    }
}

}  // namespace

class TestKillConsistency : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString store = dir.filePath("office.sqlite");
    QString expected = dir.filePath("expected.sqlite");
    const int employees = fromEnvironment("SALARY_KILL_EMPLOYEES", 1000);
    const int rounds = fromEnvironment("SALARY_KILL_ROUNDS", 4);
    std::mt19937 rng{20261223};

    static bool runs(const QStringList& args, qint64* millis = nullptr) {
        QElapsedTimer timer;
        timer.start();
        const auto run = testing::runSalary(args);
        if (millis)
            *millis = timer.elapsed();
        if (run.exitCode != 0)
            qWarning("salary %s: %s", qPrintable(args.first()), qPrintable(run.err));
        return run.exitCode == 0;
    }

    // Runs the command uncut on a copy to learn the state it leaves, then on the store,
    // killed somewhere within the time the uncut run took.
    void killDuring(const QStringList& command) {
        const StoreState before = stateOf(store);
        copyStore(store, expected);
        qint64 took = 0;
        QVERIFY(runs(QStringList(command).replaceInStrings(store, expected), &took));
        const StoreState after = stateOf(expected);
        QVERIFY2(!(after == before), "the command changed nothing, so the kill shows nothing");

        QProcess* child = startSalary(command, this);
        QVERIFY(child->waitForStarted());
        // Past the uncut time too, so that some kills come as the write commits.
        std::uniform_int_distribution<qint64> moment(0, std::max<qint64>(1, took * 5 / 4));
        const qint64 killedAt = moment(rng);
        QThread::msleep(static_cast<unsigned long>(killedAt));
        child->kill();
        child->waitForFinished();
        delete child;

        const StoreState cut = stateOf(store);
        QCOMPARE(cut.integrity, QStringLiteral("ok"));
        QVERIFY2(cut == before || cut == after, "the store holds part of a write");
        qInfo("%s killed after %lld of %lld ms: the store as %s", qPrintable(command.first()), static_cast<long long>(killedAt),
              static_cast<long long>(took), cut == after ? "after it" : "before it");
        QVERIFY(runs({"audit", "verify", "--db", store}));
    }

private slots:
    void initTestCase() {
        QString error;
        auto created = model::Store::open(store, &error);
        QVERIFY2(created, qPrintable(error));
        QVERIFY(bench::fillGeneratedStore(*created, employees, kToday).ok());
    }

    void recomputeIsWholeOrNothing() {
        for (int round = 0; round < rounds; ++round)
            killDuring({"recompute", "--db", store, "--as-of", kToday.addDays(round + 1).toString(Qt::ISODate)});
    }

    void importIsWholeOrNothing() {
        // Two exports to import in turn: the store as generated, and as recomputed on
        // another day, so that each import changes every employee's results.
        const QString generated = dir.filePath("generated"), recomputed = dir.filePath("recomputed");
        QVERIFY(runs({"export-csv", generated, "--db", store}));
        QVERIFY(runs({"recompute", "--db", store, "--as-of", kToday.addDays(100).toString(Qt::ISODate)}));
        QVERIFY(runs({"export-csv", recomputed, "--db", store}));
        for (int round = 0; round < rounds; ++round)
            killDuring({"import-csv", round % 2 ? recomputed : generated, "--replace", "--db", store});
    }

    void savesAreWholeAndKept() {
        int mark = 1;
        for (int round = 0; round < rounds; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--save-loop", store, QString::number(mark)});
            QVERIFY(child.waitForStarted());
            std::uniform_int_distribution<int> moment(100, 800);
            QThread::msleep(static_cast<unsigned long>(moment(rng)));
            child.kill();
            child.waitForFinished();
            const QStringList saved = QString::fromLatin1(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QVERIFY2(!saved.isEmpty(), "no save went through before the kill");
            mark += static_cast<int>(saved.size()) + 10;

            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saves"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Every employee's mark is whole: none, or the same on the master and every history row.
            QVERIFY(q.exec("SELECT COUNT(*) FROM SALARY s JOIN SALHIST h ON h.NAME = s.NAME "
                           "WHERE COALESCE(s.POSITION, '') <> '' AND s.POSITION <> 'saved ' || h.Org_Code "
                           "OR COALESCE(s.POSITION, '') = '' AND h.Org_Code NOT LIKE 'ORG%'"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toLongLong(), 0);
            // What was reported saved is there.
            QVERIFY(q.exec("SELECT COUNT(*) FROM SALARY WHERE POSITION = 'saved " + saved.last() + "'"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toLongLong(), 1);
            q.finish();
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(QStringLiteral("saves"));
            QCOMPARE(stateOf(store).integrity, QStringLiteral("ok"));
        }
        QVERIFY(runs({"audit", "verify", "--db", store}));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--save-loop") == 0)
        return saveLoop(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    TestKillConsistency test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_kill_consistency.moc"
