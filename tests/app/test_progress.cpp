#include "support/salary_process.h"
#include "support/test_store.h"

#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace salary;

// The long commands' progress and summary on standard error: a bar redrawn in place
// on a terminal, nothing of it in a pipe, and one line of what was done in both.
class TestProgress : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

    // The command with standard error on a pseudo-terminal and standard output on
    // /dev/null: what the terminal showed, and the exit status.
    static std::pair<QString, int> onTerminal(const QStringList& args) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            qFatal("openpty failed");
        std::vector<QByteArray> owned{QByteArrayLiteral(SALARY_EXECUTABLE)};
        for (const QString& a : args)
            owned.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            dup2(slave, STDERR_FILENO);
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDIN_FILENO);
            ::close(master);
            unsetenv("SALARY_DB");
            unsetenv("SALARY_AS_OF");
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(slave);
        QByteArray shown;
        char buffer[4096];
        // The terminal's side reads until the program has closed its side (EIO).
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
        ::close(master);
        int status = 0;
        waitpid(child, &status, 0);
        return {QString::fromUtf8(shown), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    // The lines as the terminal leaves them: a carriage return goes back to the
    // line's start, ESC [ K clears from there to the end.
    static QStringList visibleLines(const QString& shown) {
        QStringList lines;
        for (const QString& raw : shown.split("\r\n")) {
            QString line;
            qsizetype column = 0;
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\r') {
                    column = 0;
                } else if (raw.mid(i, 3) == "\x1b[K") {
                    line.truncate(column);
                    i += 2;
                } else {
                    line = line.left(column) + raw[i] + line.mid(column + 1);
                    ++column;
                }
            }
            lines << line;
        }
        return lines;
    }

private slots:
    void initTestCase() {
        // As in a desktop session: else the report's page layout says it lacks one.
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void init() {
        data = std::make_unique<testing::TestStore>();
        for (const char* name : {"ABLE, ANN", "BAKER, BEN", "CROW, CY"}) {
            data->addEmployee(name);
            data->addHistory(name, QDate(1997, 6, 2), {{"PerDay", 110.0}});
        }
    }
    void cleanup() { data.reset(); }

    void progressOnATerminalOnlyAndASummaryEither_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("summary");
        QTest::newRow("recompute") << QStringList{"recompute", "--as-of", "1998-03-16"} << " employees, "
                                   << "Recomputed as of 1998-03-16: 3 employees read, ";
        QTest::newRow("report") << QStringList{"report", "cost", "--csv", "%dir", "--as-of", "1998-03-16"}
                                << " employees, " << "Cost report as of 1998-03-16: 3 employees read, in ";
        QTest::newRow("export-csv") << QStringList{"export-csv", "%dir"} << " rows written, "
                                    << "SALARY.csv: 3 rows written; SALPERS.csv: 0 rows written; SALHIST.csv: 3 rows "
                                       "written; into ";
        QTest::newRow("import-csv") << QStringList{"import-csv", "%csv", "--replace"} << " rows read, "
                                    << "SALARY.csv: 3 rows read, 3 imported, 0 refused; SALPERS.csv: 0 rows read, 0 "
                                       "imported, 0 refused; SALHIST.csv: 3 rows read, 3 imported, 0 refused; in ";
    }
    void progressOnATerminalOnlyAndASummaryEither() {
        QFETCH(QStringList, args);
        QFETCH(QString, counted);
        QFETCH(QString, summary);
        const QString csv = data->dir.filePath("csv");
        QCOMPARE(testing::runSalary({"export-csv", csv, "--db", data->location}).exitCode, 0);
        args.replaceInStrings("%csv", csv);
        args << "--db" << data->location;

        args.replaceInStrings("%dir", data->dir.filePath("terminal"));
        const auto [shown, code] = onTerminal(args);
        QCOMPARE(code, 0);
        // The bar, then the line cleared for the summary, which stays.
        const auto bar = shown.indexOf("\r[");
        QVERIFY2(bar >= 0 && shown.indexOf(counted, bar) > bar, qPrintable(shown));
        const auto cleared = shown.lastIndexOf("\r\x1b[K");
        QVERIFY2(cleared > bar && shown.mid(cleared + 4).startsWith(summary), qPrintable(shown));
        QVERIFY2(shown.endsWith(" s.\r\n"), qPrintable(shown));

        args.replaceInStrings(data->dir.filePath("terminal"), data->dir.filePath("pipe"));
        const auto piped = testing::runSalary(args);
        QCOMPARE(piped.exitCode, 0);
        QCOMPARE(piped.out, QString());
        QVERIFY2(piped.err.startsWith(summary) && piped.err.endsWith(" s.\n") && piped.err.count('\n') == 1,
                 qPrintable(piped.err));

        args.replaceInStrings(data->dir.filePath("pipe"), data->dir.filePath("quiet"));
        const auto [quiet, quietCode] = onTerminal(args << "--quiet");
        QCOMPARE(quietCode, 0);
        QCOMPARE(quiet, QString());
    }

    // What an import refuses is told beside its progress, each line whole.
    void refusalsAreNotWrittenIntoTheBar() {
        const QString csv = data->dir.filePath("csv");
        QCOMPARE(testing::runSalary({"export-csv", csv, "--db", data->location}).exitCode, 0);
        // A history row of an employee the files do not hold.
        QFile history(csv + "/SALHIST.csv");
        QVERIFY(history.open(QIODevice::ReadWrite));
        const QByteArray text = history.readAll();
        const QByteArray last = text.trimmed().split('\n').last().trimmed();
        history.write(QByteArray(last).replace("CROW, CY", "NOBODY") + "\r\n");
        history.close();
        const auto [shown, code] = onTerminal({"import-csv", csv, "--replace", "--db", data->location});
        QCOMPARE(code, 3);
        const QStringList lines = visibleLines(shown);
        QCOMPARE(lines.size(), 3);  // the refusal, the summary, and nothing after the last line's end
        QVERIFY2(lines[0].startsWith("SALHIST.csv, row 4, field NAME: ") && lines[0].contains("NOBODY"), qPrintable(shown));
        QVERIFY2(lines[1].startsWith("SALARY.csv: 3 rows read, 3 imported, 0 refused;"), qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "test_progress.moc"
