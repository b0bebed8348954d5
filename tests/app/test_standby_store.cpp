/*
 * Starts a PostgreSQL primary with a streaming standby, puts a store of one employee on the
 * primary and checks what the program does with the copy. PrimaryAndStandby owns the two servers
 * and their folder; initTestCase starts it once and the tests share it, so a change one test makes
 * on the primary is there for the next. Replication takes time: after writing on the primary, a
 * test waits with awaitReplay, or retries, before it judges the standby. Commands run as child
 * processes with --db, while the window is opened in this process. Without the server binaries or
 * Qt's driver the tests are skipped.
 */
#include "host/form.h"
#include "host/form_host.h"
#include "host/form_status_bar.h"
#include "host/services.h"
#include "model/store.h"
#include "support/salary_process.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <pwd.h>
#include <unistd.h>

using namespace salary;

namespace {

// The newest of Debian's PostgreSQL server folders that holds what a primary and its
// standby need; empty when there is none.
QString serverBinaries() {
    QStringList folders = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, since by text 9 would come after 16. A name that is no whole number
    // counts as 0 and goes to the front.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    if (folders.isEmpty())
        return {};
    // Just the folder with the highest number is tried. If one of the three tools is missing
    // there, the result is empty and initTestCase skips the tests.
    const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(folders.last());
    for (const char* tool : {"initdb", "pg_ctl", "pg_basebackup"})
        if (!QFileInfo(bin + u'/' + QLatin1String(tool)).isExecutable())
            return {};
    return bin;
}

// A throwaway primary and its streaming standby, each on a socket folder of its own
// and no TCP port, started for the test and removed after it. As root the servers run
// as the user postgres (initdb refuses root).
class PrimaryAndStandby {
public:
    // With no TCP port the number still matters: PostgreSQL names its socket file after it,
    // .s.PGSQL.55454 for the primary, so the server's start and the addresses must use the same
    // one.
    static constexpr int kPrimaryPort = 55454;
    static constexpr int kStandbyPort = 55455;

    explicit PrimaryAndStandby(QString bin) : bin_(std::move(bin)) {}
    // The servers must be down before dir_, a member and so destroyed after this body, removes
    // their files. A data folder exists only once start has got that far, so a start that failed
    // half way is cleaned up too. An immediate stop skips the closing checkpoint, which data about
    // to be deleted does not need.
    ~PrimaryAndStandby() {
        for (const char* data : {"standby", "primary"})
            if (QFileInfo::exists(dir_.filePath(QLatin1String(data))))
                server(QStringLiteral("'%1/pg_ctl' -D '%2' -m immediate stop").arg(bin_, dir_.filePath(QLatin1String(data))));
    }

    // The steps depend on one another and stop at the first that fails, whose command and output
    // end up in error. The base backup needs a running primary, and the standby's data folder is
    // that backup.
    bool start(QString* error) {
        const QString primary = dir_.filePath("primary"), standby = dir_.filePath("standby");
        // The socket folders p and s must exist before a server starts, and as root they must be
        // handed over first: a temporary folder is open to its owner alone, so postgres could not
        // enter it.
        if (!QDir(dir_.path()).mkdir("p") || !QDir(dir_.path()).mkdir("s") || !ownedByServer(dir_.path(), error))
            return false;
        // Durability is given up for speed, as the data lives no longer than the test. Both
        // servers get the same settings, which matters for max_wal_senders: a hot standby does not
        // start with a lower value than its primary's. The base backup takes two of the four
        // senders while it streams the log, and the standby later takes one.
        const QString fast = QStringLiteral("-c listen_addresses='' -c shared_buffers=16MB -c fsync=off "
                                            "-c synchronous_commit=off -c full_page_writes=off -c max_wal_senders=4");
        // In each command the first arg call fills the lowest place marks at once and the later
        // ones take the next, so the port becomes %5 in the start commands and %3 in the backup.
        // The option -w waits until the server accepts connections, which the next step counts on.
        // For the backup, -R writes the settings that make the copy start as a standby of this
        // primary, and -c fast asks for a checkpoint at once instead of a slow, spread one.
        return run(QStringLiteral("'%1/initdb' -N -D '%2' -A trust -U postgres -E UTF8 --locale=C.UTF-8")
                       .arg(bin_, primary),
                   error) &&
               run(QStringLiteral("'%1/pg_ctl' -D '%2' -l '%3/primary.log' -w -o \"%4 -p %5 -k %3/p\" start")
                       .arg(bin_, primary, dir_.path(), fast)
                       .arg(kPrimaryPort),
                   error) &&
               run(QStringLiteral("'%1/pg_basebackup' -h %2/p -p %3 -U postgres -D '%4' -R -X stream -c fast")
                       .arg(bin_, dir_.path())
                       .arg(kPrimaryPort)
                       .arg(standby),
                   error) &&
               run(QStringLiteral("'%1/pg_ctl' -D '%2' -l '%3/standby.log' -w -o \"%4 -p %5 -k %3/s\" start")
                       .arg(bin_, standby, dir_.path(), fast)
                       .arg(kStandbyPort),
                   error);
    }

    // The store in the database postgres, or in a schema of its own.
    QString primary(const QString& schema = {}) const { return address("p", kPrimaryPort, schema); }
    QString standby(const QString& schema = {}) const { return address("s", kStandbyPort, schema); }

    // Until the standby has replayed everything the primary has written so far.
    bool awaitReplay() const {
        // Read once, so later writes do not move the goal. The insert position also covers log not
        // yet flushed to disk; with synchronous_commit off a commit can return before its log is
        // flushed, and the flushed position could miss it.
        const QString written = valueOn("p", kPrimaryPort, {"SELECT pg_current_wal_insert_lsn()::text"});
        QDeadlineTimer deadline(20000);
        // If the primary's position cannot be read the answer is false at once; otherwise the
        // standby has 20 seconds.
        while (!written.isEmpty() && !deadline.hasExpired()) {
            const QString replayed = valueOn("s", kStandbyPort, {"SELECT pg_last_wal_replay_lsn()::text"});
            // The standby may already be past the position noted, so reaching or passing it
            // counts. An empty answer just means another try.
            if (!replayed.isEmpty() && lsnValue(replayed) >= lsnValue(written))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // Statements on the primary, as its owner.
    bool onPrimary(const QStringList& statements, QString* error) const {
        // Statements such as CREATE SCHEMA return no row, so a last SELECT gives a value to tell
        // success from failure. They all run on one connection, so a SET search_path among them
        // holds for those after it.
        return !valueOn("p", kPrimaryPort, statements + QStringList{"SELECT 'done'"}, error).isEmpty();
    }

private:
    // Turns a log position such as 16/B374D848 into one number, the first half being the upper 32
    // bits. Text would compare wrongly: 0/9000000 sorts after 0/10000000, though it is the
    // smaller.
    static quint64 lsnValue(const QString& lsn) {
        return (lsn.section('/', 0, 0).toULongLong(nullptr, 16) << 32) | lsn.section('/', 1).toULongLong(nullptr, 16);
    }
    // Runs the statements on a server's database postgres as its owner: the first
    // column of the last one's first row, empty when one fails.
    QString valueOn(const char* sockets, int port, const QStringList& statements, QString* error = nullptr) const {
        const QString name = QStringLiteral("standby-test-admin");
        QString value;
        {
            // The handles db and q live in this inner block so that they are gone before
            // removeDatabase, which otherwise warns that the connection is still in use. The name
            // is free again after each call.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
            db.setHostName(dir_.filePath(QLatin1String(sockets)));
            db.setPort(port);
            db.setUserName("postgres");
            db.setDatabaseName("postgres");
            bool ok = db.open();
            QSqlQuery q(db);
            // After a failed open or statement the rest are passed over, so q still holds the
            // error of the one that failed.
            for (const QString& sql : statements)
                ok = ok && q.exec(sql);
            if (ok && q.next())
                value = q.value(0).toString();
            if (!ok && error)
                *error = q.lastError().text() + db.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }
    QString address(const char* sockets, int port, const QString& schema) const {
        // The host is empty before the slash and given as a parameter instead, because it is a
        // folder: libpq takes a host that begins with a slash as the place of the socket.
        QString a = QStringLiteral("postgresql://postgres@/postgres?host=%1&port=%2").arg(dir_.filePath(QLatin1String(sockets))).arg(port);
        // The %3D is an encoded equals sign inside the parameter's value: for the schema older the
        // server receives -csearch_path=older.
        if (!schema.isEmpty())
            a += QStringLiteral("&options=-csearch_path%3D") + schema;
        return a;
    }
    static bool ownedByServer(const QString& path, QString* error) {
        // Without root the servers run as the current user, who owns the folders already.
        if (geteuid() != 0)
            return true;
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            *error = QStringLiteral("there is no user postgres to run the servers as");
            return false;
        }
        // These three are enough: the data folders are made later by the server's own user.
        for (const QString& p : {path, path + "/p", path + "/s"})
            if (::chown(QFile::encodeName(p).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                *error = QStringLiteral("cannot give %1 to postgres").arg(p);
                return false;
            }
        return true;
    }
    // Returns the command's exit code, or -1 when it crashed, and keeps what it printed for run to
    // report. The shell is named for su because the account postgres may have another login shell.
    int server(const QString& command) const {
        QProcess p;
        if (geteuid() == 0)
            p.start("su", {"postgres", "-s", "/bin/sh", "-c", command});
        else
            p.start("/bin/sh", {"-c", command});
        p.waitForFinished(60000);
        lastOutput_ = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    bool run(const QString& command, QString* error) const {
        if (server(command) == 0)
            return true;
        *error = command + ": " + lastOutput_;
        return false;
    }

    QString bin_;
    // Short on purpose of the socket: the system limits a socket's path to about a hundred bytes,
    // and /tmp/salary-standby.XXXXXX/p/.s.PGSQL.55454 takes 43.
    QTemporaryDir dir_{QStringLiteral("/tmp/salary-standby.XXXXXX")};
    // Output of the latest command, replaced by the next. It is mutable because server and run are
    // const.
    mutable QString lastOutput_;
};

// Every file of a folder, by name, with its contents.
QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        // A file that cannot be opened is left out, so it shows as a difference when two folders
        // are compared.
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

}  // namespace

// A store on a hot standby is opened for viewing only, as a read-only file is: the
// commands that read give what the primary gives, the writing ones are refused, the
// window says it is a copy and follows the primary's changes; a standby is never
// upgraded.
class TestStandbyStore : public QObject {
    Q_OBJECT

    std::unique_ptr<PrimaryAndStandby> servers;

    static QStringList on(const QString& location, QStringList args) { return args << "--db" << location; }

private slots:
    // A skip or failure here keeps Qt Test from running the other test functions, so they can use
    // servers without checking it.
    void initTestCase() {
        const QString bin = serverBinaries();
        if (bin.isEmpty())
            QSKIP("PostgreSQL's server binaries (initdb, pg_ctl, pg_basebackup) are not installed");
        if (!QSqlDatabase::isDriverAvailable("QPSQL"))
            QSKIP("Qt's PostgreSQL driver is not installed");
        // Stored before the start, so that the destructor also stops a primary whose standby
        // failed to come up.
        servers = std::make_unique<PrimaryAndStandby>(bin);
        QString error;
        QVERIFY2(servers->start(&error), qPrintable(error));
        auto r = testing::runSalary(on(servers->primary(), {"init"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QString why;
        auto store = model::Store::openExisting(servers->primary(), &why);
        QVERIFY2(store, qPrintable(why));
        // The work year is not set on this row; the window test relies on finding it null in the
        // store.
        auto baker = model::Record::blank(model::TableId::Salary);
        baker.setValue("NAME", "BAKER, BO");
        baker.setValue("POSITION", "Clerk");
        auto personal = model::Record::blank(model::TableId::Salpers);
        personal.setValue("NAME", "BAKER, BO");
        personal.setValue("EOD", QDate(1990, 4, 2));
        const auto w = store->apply({{model::RowChange::Kind::Insert, {}, baker},
                                     {model::RowChange::Kind::Insert, {}, personal}});
        QVERIFY2(w.ok(), qPrintable(w.message));
        // Without this wait the first test could read the standby before the employee has arrived
        // there.
        QVERIFY(servers->awaitReplay());
    }

    void readingCommandsGiveWhatThePrimaryGives_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("info") << QStringList{"info"};
        QTest::newRow("report cost") << QStringList{"report", "cost", "--json", "--as-of", "1998-03-16"};
        QTest::newRow("audit verify") << QStringList{"audit", "verify"};
        QTest::newRow("audit") << QStringList{"audit", "--json"};
    }
    void readingCommandsGiveWhatThePrimaryGives() {
        QFETCH(QStringList, command);
        const auto primary = testing::runSalary(on(servers->primary(), command));
        QVERIFY2(primary.exitCode == 0, qPrintable(primary.err));
        const auto standby = testing::runSalary(on(servers->standby(), command));
        QVERIFY2(standby.exitCode == 0, qPrintable(standby.err));
        // The notice goes to the error output, so the standard output can be compared with the
        // primary's below.
        QVERIFY2(standby.err.contains("is a read-only copy on a standby server: it can be viewed and exported, not "
                                      "changed."),
                 qPrintable(standby.err));
        // Where the store is differs, and nothing else.
        const auto withoutPlace = [this](QString out) {
            return out.replace(servers->primary(), "<store>").replace(servers->standby(), "<store>");
        };
        QCOMPARE(withoutPlace(standby.out), withoutPlace(primary.out));
    }

    void onlyTheStandbyIsAReadOnlyCopy() {
        QString error;
        const auto primary = model::Store::openExisting(servers->primary(), &error);
        QVERIFY2(primary, qPrintable(error));
        QVERIFY(!primary->isReadOnly() && !primary->isFollowingCopy());
        QVERIFY(primary->whyNoChanges().isEmpty());
        const auto standby = model::Store::openExisting(servers->standby(), &error);
        QVERIFY2(standby, qPrintable(error));
        QVERIFY(standby->isReadOnly() && standby->isFollowingCopy());
        QCOMPARE(standby->whyNoChanges(), QString("The store is read-only: it can be viewed, not changed."));
        QCOMPARE(standby->employeeCount(), 1);
    }

    void anExportAndABackupAreThePrimarys() {
        QTemporaryDir backups;
        const auto backup = testing::runSalary(on(servers->standby(), {"backup", backups.filePath("copy.sqlite")}));
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        // The backup is a SQLite file of its own, so this report is made without either server.
        const auto fromBackup = testing::runSalary({"report", "cost", "--json", "--as-of", "1998-03-16", "--db",
                                                    backups.filePath("copy.sqlite")});
        QVERIFY2(fromBackup.exitCode == 0, qPrintable(fromBackup.err));
        QCOMPARE(fromBackup.out, testing::runSalary(on(servers->primary(), {"report", "cost", "--json", "--as-of",
                                                                            "1998-03-16"})).out);

        QTemporaryDir fromPrimary, fromStandby;
        auto r = testing::runSalary(on(servers->primary(), {"export-csv", fromPrimary.path(), "--force"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = testing::runSalary(on(servers->standby(), {"export-csv", fromStandby.path(), "--force"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const auto files = filesIn(fromStandby.path());
        // Two empty folders would compare equal, so the export must have written something first.
        QVERIFY(!files.isEmpty());
        QCOMPARE(files, filesIn(fromPrimary.path()));
    }

    void writingCommandsAreRefusedAndChangeNothing_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("grant") << QStringList{"grant", "postgres"};
        QTest::newRow("recompute") << QStringList{"recompute", "--as-of", "1998-03-16"};
        // The mark <export> is replaced in the test, where the folder's path is known.
        QTest::newRow("import-csv") << QStringList{"import-csv", "<export>", "--replace"};
        QTest::newRow("audit seal") << QStringList{"audit", "seal"};
    }
    void writingCommandsAreRefusedAndChangeNothing() {
        QFETCH(QStringList, command);
        QTemporaryDir exported;
        // The import is given files the primary has just exported, so it is refused for the
        // read-only store and not for faulty files.
        auto r = testing::runSalary(on(servers->primary(), {"export-csv", exported.path(), "--force"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        command.replaceInStrings("<export>", exported.path());
        // The audit trail of the primary serves as the measure: a change that got through would
        // add to it.
        const QString before = testing::runSalary(on(servers->primary(), {"audit", "--json"})).out;

        r = testing::runSalary(on(servers->standby(), command));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("The store is read-only: it can be viewed, not changed."), qPrintable(r.err));
        // Anything written to the primary by mistake must have reached the standby before the two
        // trails are compared.
        QVERIFY(servers->awaitReplay());
        QCOMPARE(testing::runSalary(on(servers->standby(), {"audit", "--json"})).out, before);
    }

    // The window shows the employee and what the viewing form computes on arrival
    // without storing it, says the store is a copy, and follows the primary.
    void theWindowViewsTheCopyAndFollowsThePrimary() {
        QStringList infos;
        // Collects what the program would tell the user; at the end the list must still be empty,
        // so neither viewing nor following the copy raised a message.
        host::services().setInfoHandler([&infos](const QString& t, const QString& m) { infos << t + ": " + m; });
        host::services().setAsOf(QDate(1998, 3, 16));
        host::FormHost formHost(servers->standby(), SALARY_FORMS_DIR);
        host::Form* window = formHost.openForm("SALARY");
        QVERIFY2(window, qPrintable(formHost.lastError()));
        // A short interval lets the primary's change reach the window well within the 5 seconds
        // allowed below.
        window->setRefreshInterval(300);
        QVERIFY(QTest::qWaitForWindowActive(window->window()));
        const QString note = window->statusBar()->storeNoteText();
        QVERIFY2(note.contains("A read-only copy on a standby server"), qPrintable(note));
        QVERIFY2(window->statusBar()->storeText().endsWith("read only"), qPrintable(window->statusBar()->storeText()));
        QCOMPARE(window->value("Employee_name").toString(), QString("BAKER, BO"));
        QCOMPARE(window->objectAs<QLineEdit>("POSITION")->text(), QString("Clerk"));
        QVERIFY2(!window->objectAs<QLineEdit>("WorkYearCalc")->text().isEmpty(), "the work year is not shown");
        QVERIFY2(!window->window()->windowTitle().endsWith(" *"), "the work year shown waits to be stored");
        QString why;
        auto primary = model::Store::openExisting(servers->primary(), &why);
        QVERIFY2(primary, qPrintable(why));
        const auto stored = *primary->employeeNamed("BAKER, BO");
        // The window shows a work year while the store holds none: the value was computed for
        // display and not written back.
        QVERIFY(stored.value("WorkYearCalc").isNull());

        // An update takes the row as it was read together with the row as it should become.
        auto changed = stored;
        changed.setValue("POSITION", "Payroll clerk");
        QVERIFY(primary->apply({{model::RowChange::Kind::Update, stored, changed}}).ok());
        // Two delays lie between the change and the window, replication and the next refresh, so
        // the text is checked repeatedly while events are processed.
        QTRY_COMPARE_WITH_TIMEOUT(window->objectAs<QLineEdit>("POSITION")->text(), QString("Payroll clerk"), 5000);
        QVERIFY2(infos.isEmpty(), qPrintable(infos.join('\n')));
        window->Close();
        // The handler refers to infos, a local of this function, and must be gone before it
        // returns.
        host::services().resetHandlers();
    }

    // An older store is upgraded on the primary, never on a standby: a command that
    // reads and an opening that would upgrade are both refused, the copy as it was.
    void anOlderStoreOnTheStandbyIsRefused() {
        QFile statements(QStringLiteral(SALARY_FIXTURES "/v2-postgres.sql"));
        QVERIFY(statements.open(QIODevice::ReadOnly | QIODevice::Text));
        // The fixture names no schema of its own here, so these two statements come first and send
        // what follows into the schema older.
        QStringList sql{"CREATE SCHEMA older", "SET search_path TO older"};
        // The fixture is read as one statement to a line; blank lines and those beginning with --
        // are dropped.
        for (const QString& line : QString::fromUtf8(statements.readAll()).split('\n'))
            if (!line.isEmpty() && !line.startsWith("--"))
                sql << line;
        QString error;
        QVERIFY2(servers->onPrimary(sql, &error), qPrintable(error));
        QVERIFY(servers->awaitReplay());

        const auto r = testing::runSalary(on(servers->standby("older"), {"info"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("upgrade the primary first"), qPrintable(r.err));
        QVERIFY(!model::Store::open(servers->standby("older"), &error));
        QVERIFY2(error.contains("upgrade the primary first"), qPrintable(error));
        // Asked on the primary after both refusals: the layout is still version 2.
        const auto atPrimary = testing::runSalary(on(servers->primary("older"), {"info"}));
        QVERIFY2(atPrimary.err.contains("it has the layout of version 2"), qPrintable(atPrimary.err));
    }
};

// A QApplication is needed for the window. The test object is declared after it and so destroyed
// first, which stops the servers while the application still exists.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestStandbyStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_standby_store.moc"
