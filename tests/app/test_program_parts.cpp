#include "support/os_users.h"
#include "support/test_store.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <signal.h>

using namespace salary;

// The commands that show no window start without Qt's widget libraries and the form
// host, which come with the window. Qt GUI comes with a report's pages alone, pxlib
// with Paradox files written, libxlsxwriter with spreadsheets: each from the part the
// program opens for that output.
class TestProgramParts : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

    // salary started with the dynamic loader telling on stderr of every library it
    // loads, the program's own ones included.
    static void startTracing(QProcess& p, const QStringList& args, const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("SALARY_DB");
        env.remove("SALARY_AS_OF");
        env.insert("LD_DEBUG", "libs");
        env.insert("QT_LOGGING_RULES", "salary.library.debug=true");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.start(SALARY_EXECUTABLE, args);
    }
    // The file names of the libraries the loader started, from its trace.
    static QStringList loaded(const QString& trace) {
        static const QRegularExpression init(QStringLiteral("calling init: (\\S+)"));
        QStringList names;
        for (auto it = init.globalMatch(trace); it.hasNext();)
            names << it.next().captured(1).section('/', -1);
        return names;
    }

private slots:
    void init() { data = std::make_unique<testing::TestStore>(); }

    void aWindowlessCommandLoadsNoWidgets_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("part");  // the module the command runs in, if any
        QTest::newRow("help") << QStringList{"--help"} << "";
        QTest::newRow("a part's command's help") << QStringList{"export-csv", "--help"} << "";
        QTest::newRow("bad option") << QStringList{"--no-such-option"} << "";
        QTest::newRow("info") << QStringList{"info"} << "";
        QTest::newRow("recompute") << QStringList{"recompute", "--as-of", "2026-01-15"} << "";
        QTest::newRow("users") << QStringList{"users"} << "";
        QTest::newRow("grant") << QStringList{"grant", testing::otherOsUser()} << "";
        QTest::newRow("audit") << QStringList{"audit"} << "exchange_part.so";
        QTest::newRow("audit as CSV") << QStringList{"audit", "--csv"} << "exchange_part.so";
        QTest::newRow("export-csv") << QStringList{"export-csv", "csv"} << "exchange_part.so";
        QTest::newRow("export-csv --xlsx") << QStringList{"export-csv", "--xlsx", "tables.xlsx"} << "workbook_part.so";
        QTest::newRow("export-paradox") << QStringList{"export-paradox", "paradox"} << "paradox_part.so";
        QTest::newRow("report as JSON") << QStringList{"report", "cost", "--json"} << "report_part.so";
        QTest::newRow("report as CSV") << QStringList{"report", "due", "--csv", "-"} << "report_part.so";
        QTest::newRow("report as PDF") << QStringList{"report", "due", "--pdf", "due.pdf"} << "report_pages_part.so";
        QTest::newRow("report as a spreadsheet") << QStringList{"report", "cost", "--xlsx", "cost.xlsx"}
                                                 << "report_xlsx_part.so";
    }
    void aWindowlessCommandLoadsNoWidgets() {
        QFETCH(QStringList, args);
        QFETCH(QString, part);
        data->addEmployee("ADAMS");
        QProcess p;
        startTracing(p, args + QStringList{"--db", data->location}, data->dir.path());
        QVERIFY(p.waitForFinished(60000));
        const QString trace = QString::fromLocal8Bit(p.readAllStandardError());
        const QStringList libraries = loaded(trace);
        QVERIFY2(libraries.contains("libQt6Core.so.6"), "the trace lists no libraries");
        for (const char* window : {"libQt6Widgets.so.6", "libhost.so", "window_part.so"})
            QVERIFY2(!libraries.contains(window), window);
        QCOMPARE(libraries.filter(QRegularExpression("_part\\.so$")), part.isEmpty() ? QStringList() : QStringList{part});
        // Each part loads what its output needs alone: Qt GUI for pages, pxlib for
        // Paradox files written, libxlsxwriter for spreadsheets. Every part uses the
        // exchange library, the reports for their CSV.
        QCOMPARE(libraries.contains("libQt6Gui.so.6"), part == "report_pages_part.so");
        QCOMPARE(libraries.contains("libpx.so.0"), part == "paradox_part.so");
        QCOMPARE(libraries.contains("libxlsxwriter.so.4"), part == "workbook_part.so" || part == "report_xlsx_part.so");
        QCOMPARE(libraries.contains("libexchange.so"), !part.isEmpty());
        // An SQLite store loads its own engine alone: PostgreSQL's, with libpq and the
        // libraries under it, comes only with a postgresql: address.
        for (const char* server : {"salary_postgres.so", "libpq.so.5", "libgnutls.so.30", "libldap-2.5.so.0"})
            QVERIFY2(!libraries.contains(server), server);
        const bool opensStore = !args.contains("--help") && !args.contains("--no-such-option");
        QCOMPARE(libraries.contains("salary_sqlite.so"), opensStore);
        if (!args.contains("--no-such-option"))
            QCOMPARE(p.exitCode(), 0);
    }

    void theWindowOpensFromItsPart() {
        data->addEmployee("ADAMS");
        QProcess p;
        startTracing(p, {"--db", data->location}, data->dir.path());
        QString trace;
        // The viewing form has opened when it has opened its shared-variable library.
        for (int waited = 0; !trace.contains("opened \":VOR:VarLib\"") && waited < 60000; waited += 100) {
            QVERIFY2(p.state() != QProcess::NotRunning, qPrintable(trace.right(2000)));
            p.waitForReadyRead(100);
            trace += QString::fromLocal8Bit(p.readAllStandardError());
        }
        p.kill();
        p.waitForFinished();
        const QStringList libraries = loaded(trace);
        QVERIFY2(libraries.contains("window_part.so"), qPrintable(trace.right(2000)));
        QVERIFY(libraries.contains("libQt6Widgets.so.6"));
        QVERIFY(libraries.contains("salary.so"));
    }

    // A window told to end by the session (SIGTERM) or from its terminal (SIGINT,
    // SIGHUP) closes its store as a normal quit does: SQLite removes -wal and -shm.
    void aSignalEndsTheWindowAsAQuitDoes_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int{SIGTERM};
        QTest::newRow("SIGINT") << int{SIGINT};
        QTest::newRow("SIGHUP") << int{SIGHUP};
    }
    void aSignalEndsTheWindowAsAQuitDoes() {
        QFETCH(int, signal);
        data->addEmployee("ADAMS");
        data->store.reset();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("SALARY_DB");
        env.remove("SALARY_AS_OF");
        env.insert("QT_LOGGING_RULES", "salary.library.debug=true");
        p.setProcessEnvironment(env);
        p.start(SALARY_EXECUTABLE, {"--db", data->location});
        QString trace;
        for (int waited = 0; !trace.contains("opened \":VOR:VarLib\"") && waited < 60000; waited += 100) {
            QVERIFY2(p.state() != QProcess::NotRunning, qPrintable(trace.right(2000)));
            p.waitForReadyRead(100);
            trace += QString::fromLocal8Bit(p.readAllStandardError());
        }
        QVERIFY(QFileInfo::exists(data->location + "-wal"));
        QCOMPARE(::kill(static_cast<pid_t>(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(data->location + "-wal"));
        QVERIFY(!QFileInfo::exists(data->location + "-shm"));
    }

    // A part is looked for beside the program only: one in the working folder or on
    // the library path is never opened, and a missing part is named with its place.
    void aPartIsFoundFromTheProgramsOwnPathOnly() {
        QTemporaryDir copy;
        QVERIFY(QDir(copy.path()).mkpath("bin") && QDir(copy.path()).mkpath("work"));
        const QString program = copy.filePath("bin/salary");
        QVERIFY(QFile::copy(SALARY_EXECUTABLE, program));
        for (const QString planted : {"work/exchange_part.so", "work/lib/salary/exchange_part.so"}) {
            QVERIFY(QDir(copy.path()).mkpath(QFileInfo(planted).path()));
            QFile file(copy.filePath(planted));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a library");
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", copy.filePath("work"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(copy.filePath("work"));
        p.start(program, {"export-csv", "out", "--db", data->location});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains("Cannot open the program's part exchange_part.so"), qPrintable(err));
        QVERIFY2(!err.contains("work/"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestProgramParts)
#include "test_program_parts.moc"
