/*
 * Checks backup, restore and the upgrade of older stores by running the salary program on SQLite
 * files and, where SALARY_TEST_PG names a server, on PostgreSQL schemas. Stores are copied from a
 * version 2 fixture, filled by export and import, or generated, and results are read back past the
 * program, with direct SQL or from the bytes and mode of a file. One administrative connection
 * makes the schemas, roles and databases on the server; schemas and databases are noted as they
 * are made and dropped at the end. Tests that need the server skip themselves without it.
 */
#include "generated_store.h"
#include "support/os_users.h"
#include "support/salary_process.h"

#include "model/upgrade_steps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using namespace salary;

namespace {

// A store of version 2. Tests work on copies that oldStore() makes, so the fixture itself is not
// opened by the program.
const QString kFixture = QStringLiteral(SALARY_FIXTURES "/v2-demo.sqlite");

// A file that can't be read gives an empty array, which is no valid digest and so differs from
// that of any file that was read.
QByteArray digestOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Keeps the permission bits and drops the file type. stat() follows links, so a link shows the
// mode of its target; a missing file gives 0, which matches none of the modes expected here.
mode_t modeOf(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Rows of a SQLite file read beside the program, as text, one line per row.
QStringList sqliteRows(const QString& file, const QString& sql) {
    QStringList rows;
    // The connection has a name of its own to leave the default one alone. The inner block
    // destroys the query and the handle before removeDatabase(), which must not run while either
    // is in use.
    const QString name = QStringLiteral("backup-test-read");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // With immutable=1 SQLite takes no locks and ignores a write-ahead log, so reading leaves
        // no side files. It also sees only the main file, so nobody may be writing to it
        // meanwhile.
        db.setDatabaseName(QUrl::fromLocalFile(file).toString() + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        QSqlQuery q(db);
        // An error becomes a row of its own, so the comparison in the test fails and prints the
        // reason.
        if (!db.open() || !q.exec(sql))
            rows << QStringLiteral("error: ") + q.lastError().text();
        while (q.next()) {
            QStringList values;
            // Marks NULL apart from an empty text, which would otherwise look alike once the
            // columns are joined.
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            rows << values.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Every file of an export folder, by name, with its contents.
QMap<QString, QByteArray> exported(const QString& location, const QString& folder) {
    // A failed export only warns here. The map is sorted by file name, so comparing two of them
    // compares the set of files and every byte in them, whatever order the folder was listed in.
    const auto r = testing::runSalary({"export-csv", folder, "--db", location});
    if (r.exitCode != 0)
        qWarning("export-csv: %s", qPrintable(r.err));
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::ReadOnly);
        files.insert(name, f.readAll());
    }
    return files;
}

// Empty when the variable isn't set, which turns the PostgreSQL tests off.
QString pgUrl() { return qEnvironmentVariable("SALARY_TEST_PG"); }

// The location of a store in one schema of the test server's database, or of another
// database on it.
QString pgLocation(const QString& schema, const QString& database = {}, const QString& user = {}) {
    QUrl url(pgUrl());
    if (!database.isEmpty())
        url.setPath(QLatin1Char('/') + database);
    if (!user.isEmpty())
        url.setUserName(user);
    // The encoded %3D is the = inside the option's value, so the server receives
    // -csearch_path=schema and finds unqualified table names in that schema. A URL that already
    // has a query gets it after &, others after ?.
    return url.toString() + (url.hasQuery() ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("options=-csearch_path%3D") + schema;
}

}  // namespace

// salary backup and salary restore, and the upgrade that keeps a copy of the store as it was.
class TestBackupCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The name of the administrative connection, set by initTestCase(). While it is empty there is
    // no server, and lacks() answers by that.
    QString admin;
    // What cleanupTestCase() has to drop. Tests also take schemas.last() as the schema just made,
    // so no other newLocation() call may come in between.
    QStringList schemas, databases;

    // QFile::copy() doesn't overwrite, so a file left by an earlier call goes first. The copy
    // takes over the fixture's permissions, which may be read-only, so it is made writable for its
    // owner. Without a fixture no test means anything, hence qFatal.
    QString oldStore(const QString& name) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(kFixture, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            qFatal("cannot copy the fixture");
        return path;
    }

    // The false keeps Qt from opening the connection on its own if it is closed; initTestCase()
    // opens it once.
    QSqlDatabase adminDb() const { return QSqlDatabase::database(admin, false); }
    bool adminRun(const QString& sql) {
        QSqlQuery q(adminDb());
        if (q.exec(sql))
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    // An empty location on the engine named: a SQLite file, or a schema of its own.
    QString newLocation(const QString& engine, const QString& name) {
        // Only a path: the file doesn't exist until a command creates it. A schema, in contrast,
        // is made at once below.
        if (engine == QLatin1String("sqlite"))
            return dir.filePath(name + QStringLiteral(".sqlite"));
        // The process id keeps runs apart that share a server: with id 4711, "live" gives
        // backup_4711_live. The name goes into SQL without quotes, so it has to be small letters,
        // digits and underscores.
        const QString schema = QStringLiteral("backup_%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
        adminRun(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        schemas << schema;
        return pgLocation(schema);
    }
    bool lacks(const QString& engine) const { return engine == QLatin1String("postgres") && admin.isEmpty(); }
    // A store holding the fixture's office, its change log and one more holder.
    QString filledStore(const QString& engine, const QString& name) {
        const QString location = newLocation(engine, name);
        const QString folder = dir.filePath(name + QStringLiteral("-source"));
        const QString old = oldStore(name + QStringLiteral("-old.sqlite"));
        // Run for its side effect: as a writing command it upgrades the copy from version 2, and
        // export-csv would refuse the store otherwise.
        testing::runSalary({"recompute", "--db", old});
        exported(old, folder);
        const auto imported = testing::runSalary({"import-csv", folder, "--db", location});
        // A fixed date keeps the computed values the same on whatever day the test runs.
        const auto computed = testing::runSalary({"recompute", "--as-of", "2026-03-16", "--db", location});
        // Only warns, so a failed fill shows up in the test that uses the store, with this line as
        // the explanation.
        if (imported.exitCode != 0 || computed.exitCode != 0)
            qWarning("filling %s: %s %s", qPrintable(name), qPrintable(imported.err), qPrintable(computed.err));
        return location;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Leaves admin empty and the run successful, so that the SQLite tests still run without a
        // server.
        if (pgUrl().isEmpty())
            return;
        const QUrl url(pgUrl());
        admin = QStringLiteral("backup-test-admin");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(url.userName());
        // The path of the URL begins with a slash, which is no part of the database's name.
        db.setDatabaseName(url.path().mid(1));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // Silences notices, such as the list of objects that DROP SCHEMA ... CASCADE prints at the
        // end.
        QVERIFY(adminRun(QStringLiteral("SET client_min_messages TO WARNING")));
    }
    void cleanupTestCase() {
        if (admin.isEmpty())
            return;
        for (const QString& s : std::as_const(schemas))
            adminRun(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(s));
        // IF EXISTS lets the cleanup pass when a database is already gone. Roles are not dropped:
        // they belong to the whole server, and the tests accept finding them there.
        for (const QString& d : std::as_const(databases))
            adminRun(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(d));
        adminDb().close();
        QSqlDatabase::removeDatabase(admin);
    }

    void readingCommandsLeaveAnOlderStoreAsItWas_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("info") << QStringList{"info"};
        QTest::newRow("users") << QStringList{"users"};
        QTest::newRow("audit") << QStringList{"audit"};
        QTest::newRow("audit verify") << QStringList{"audit", "verify"};
        QTest::newRow("report") << QStringList{"report", "cost", "--json"};
        QTest::newRow("export-csv") << QStringList{"export-csv", "out"};
        QTest::newRow("backup") << QStringList{"backup", "copy.sqlite"};
    }
    void readingCommandsLeaveAnOlderStoreAsItWas() {
        QFETCH(QStringList, command);
        // A fresh copy for each command, so one row can't hide what another did to the file.
        const QString store = oldStore(QStringLiteral("reading.sqlite"));
        const QByteArray before = digestOf(store);
        const auto r = testing::runSalary(QStringList(command) << "--db" << store);
        QCOMPARE(r.exitCode, 1);
        // The message has to say both which version the store has and that some other command
        // upgrades it, since a reading command won't.
        QVERIFY2(r.err.contains(QStringLiteral("version 2")) && r.err.contains(QStringLiteral("upgrades it")),
                 qPrintable(r.err));
        // The digest covers the whole main file. The two checks below add what it can't show: no
        // write-ahead log beside it, and no copy made for an upgrade that doesn't happen.
        QCOMPARE(digestOf(store), before);
        QVERIFY(!QFile::exists(store + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(store + QStringLiteral(".before-upgrade-v2.sqlite")));
    }

    void aWritingCommandKeepsTheStoreAsItWasBeforeUpgrading() {
        const QString store = oldStore(QStringLiteral("upgraded.sqlite"));
        const QString kept = store + QStringLiteral(".before-upgrade-v2.sqlite");
        const QStringList tables{"SALARY", "SALPERS", "SALHIST", "SALARY_ACCESS"};
        // Read from the store before the program touches it, then compared with the copy and not
        // with the upgraded store, whose tables may have changed shape.
        QStringList before;
        for (const QString& t : tables)
            before << sqliteRows(store, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(t));

        // grant writes, and so it upgrades first. The notice on standard error names both
        // versions.
        const auto r = testing::runSalary({"grant", "nobody-else", "--db", store});
        QVERIFY2(r.err.contains(QStringLiteral("upgrading the store from version 2 to %1")
                                    .arg(model::currentSchemaVersion())),
                 qPrintable(r.err));
        QVERIFY(QFile::exists(kept));
        // The copy holds the same personal values as the store, so only its owner may read it.
        QCOMPARE(modeOf(kept), mode_t(0600));
        // The copy stays at version 2 while the store moves on to the current version, checked
        // below.
        QCOMPARE(sqliteRows(kept, QStringLiteral("SELECT VERSION FROM SALARY_SCHEMA_VERSION")), QStringList{"2"});
        QStringList copied;
        for (const QString& t : tables)
            copied << sqliteRows(kept, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(t));
        QCOMPARE(copied, before);
        QCOMPARE(sqliteRows(store, QStringLiteral("SELECT VERSION FROM SALARY_SCHEMA_VERSION")),
                 QStringList{QString::number(model::currentSchemaVersion())});
        QCOMPARE(testing::runSalary({"info", "--db", store}).exitCode, 0);
    }

    void backupAndRestoreGiveTheSameStore_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Gives four rows, each engine to itself and to the other. Without a server only "sqlite
        // to sqlite" runs.
        for (const char* from : {"sqlite", "postgres"})
            for (const char* to : {"sqlite", "postgres"})
                QTest::newRow(qPrintable(QStringLiteral("%1 to %2").arg(from, to))) << from << to;
    }
    void backupAndRestoreGiveTheSameStore() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        if (lacks(from) || lacks(to))
            QSKIP("SALARY_TEST_PG names no PostgreSQL database");
        // Goes into every file and schema name of the row, so the rows don't meet: from sqlite to
        // postgres the source is src_sqlite_postgres and the target dst_sqlite_postgres.
        const QString tag = from + QLatin1Char('_') + to;
        const QString source = filledStore(from, QStringLiteral("src_") + tag);
        // Who reads personal values travels with the store; users of one engine are no
        // users of the other.
        const bool sameUsers = from == to;
        // A SQLite store knows its users by their operating system account, a PostgreSQL store by
        // their login role, so the reader to allow depends on the engine.
        QString reader = testing::otherOsUser();
        if (from == QLatin1String("postgres")) {
            reader = QStringLiteral("backup_erin");
            // Roles outlive the test run, so a second run finds this one already there. Catching
            // duplicate_object makes that no error.
            adminRun(QStringLiteral("DO $$ BEGIN CREATE ROLE backup_erin LOGIN; EXCEPTION WHEN duplicate_object THEN END $$"));
        }
        // Restrict comes first and then allows one reader, so the list has something to carry over
        // that a new store would not have.
        if (sameUsers)
            for (const QStringList& change : {QStringList{"personal", "restrict"}, QStringList{"personal", "allow", reader}})
                QCOMPARE(testing::runSalary(QStringList(change) << "--db" << source).exitCode, 0);
        const QString file = dir.filePath(tag + QStringLiteral(".backup"));
        const auto backedUp = testing::runSalary({"backup", file, "--db", source});
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.err));
        QCOMPARE(modeOf(file), mode_t(0600));
        // An existing file is refused without --force, even one this same command has just
        // written.
        QCOMPARE(testing::runSalary({"backup", file, "--db", source}).exitCode, 1);  // no --force

        const QString target = newLocation(to, QStringLiteral("dst_") + tag);
        const auto restored = testing::runSalary({"restore", file, "--db", target});
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
        // Compares the exports of both stores instead of their files, as this works across
        // engines, where the stored form differs.
        QCOMPARE(exported(target, dir.filePath(tag + QStringLiteral("-restored"))),
                 exported(source, dir.filePath(tag + QStringLiteral("-original"))));
        const auto verified = testing::runSalary({"audit", "verify", "--db", target});
        QVERIFY2(verified.exitCode == 0 && verified.out.contains(QStringLiteral("intact")), qPrintable(verified.out));
        // The source's entries, seals and all, and the restore's own.
        const auto sourceLog = testing::runSalary({"audit", "--csv", "--db", source}).out.trimmed().split('\n');
        const auto targetLog = testing::runSalary({"audit", "--csv", "--db", target}).out.trimmed().split('\n');
        // Both listings have a header, so it cancels out: the one line more is the entry the
        // restore adds, expected to be the last.
        QCOMPARE(targetLog.size(), sourceLog.size() + 1);
        QVERIFY(targetLog.last().contains(QStringLiteral("restored from the backup")));
        if (sameUsers) {
            const auto readers = testing::runSalary({"personal", "--db", target}).out;
            QCOMPARE(readers, testing::runSalary({"personal", "--db", source}).out);
            QVERIFY2(readers.contains(QStringLiteral("restricted")) && readers.contains(reader), qPrintable(readers));
        }

        // The target now holds a store, and a restore doesn't write over one, not even with the
        // same backup.
        const auto again = testing::runSalary({"restore", file, "--db", target});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("a restore")), qPrintable(again.err));
    }

    // SALARY_BACKUP_EMPLOYEES sets the size, for the same check by hand on a large store.
    void aBackupNeverWritesThroughALink() {
        const QString store = oldStore(QStringLiteral("linked.sqlite"));
        // Brings the copy to the current version, as backup is a reading command and refuses an
        // older store.
        QCOMPARE(testing::runSalary({"recompute", "--db", store}).exitCode, 0);
        const QString victim = dir.filePath(QStringLiteral("victim.txt")), link = dir.filePath(QStringLiteral("link.backup"));
        QFile v(victim);
        // The 4 is the number of bytes in "kept"; anything less means the file wasn't written
        // whole, and the comparison at the end would prove nothing.
        QVERIFY(v.open(QIODevice::WriteOnly) && v.write("kept") == 4);
        v.close();
        QVERIFY(QFile::link(victim, link));
        // A link counts as an existing file, so without --force it is refused like one.
        QCOMPARE(testing::runSalary({"backup", link, "--db", store}).exitCode, 1);
        // With --force the link itself is replaced by the backup, a regular file of mode 0600.
        // Opening the link for writing would have emptied the file it points to, which the last
        // check rules out.
        QCOMPARE(testing::runSalary({"backup", link, "--force", "--db", store}).exitCode, 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(modeOf(link), mode_t(0600));
        QCOMPARE(digestOf(victim), QCryptographicHash::hash("kept", QCryptographicHash::Sha256));
    }

    void aBackupDuringARecomputeIsOneState() {
        bool sized = false;
        const int asked = qEnvironmentVariableIntValue("SALARY_BACKUP_EMPLOYEES", &sized);
        // An unset variable, one that is no number, or zero and below gives 20000. Fewer employees
        // shorten the recompute, and with it the time in which the backup has to start.
        const int kEmployees = sized && asked > 0 ? asked : 20000;
        const QString store = dir.filePath(QStringLiteral("busy.sqlite"));
        {
            QString error;
            // The inner block closes the store again before other processes work on it.
            auto s = model::Store::open(store, &error);
            QVERIFY2(s, qPrintable(error));
            QVERIFY(bench::fillGeneratedStore(*s, kEmployees, QDate(2026, 3, 16)).ok());
        }
        QProcess recompute;
        recompute.start(SALARY_EXECUTABLE, {"recompute", "--as-of", "2026-03-16", "--db", store});
        QVERIFY(recompute.waitForStarted());
        // Gives the recompute a start of 300 ms, so that the backup begins while it is under way.
        QTest::qWait(300);
        // Taken just before the backup starts and required further down: a recompute that is
        // already done fails the test instead of letting it pass without any overlap.
        const bool overlapped = recompute.state() == QProcess::Running;
        const QString file = dir.filePath(QStringLiteral("busy.backup"));
        QElapsedTimer timer;
        timer.start();
        const auto backedUp = testing::runSalary({"backup", file, "--db", store});
        // Says "during" only if the recompute was running both before and after the backup;
        // otherwise it ended in the meantime and the time was measured "beside" it.
        qInfo("backup of %d employees took %lld ms, %s the recompute", kEmployees, timer.elapsed(),
              overlapped && recompute.state() == QProcess::Running ? "during" : "beside");
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.err));
        QVERIFY(overlapped);
        // The comparison below reads the store's file directly, so the recompute has to be
        // finished by then.
        QVERIFY(recompute.waitForFinished(120000));
        QCOMPARE(recompute.exitCode(), 0);

        // Before the recompute's one write or after it, never in between.
        const QString computed = QStringLiteral("SELECT COUNT(*) FROM SALARY WHERE TotalPay IS NOT NULL");
        const QStringList inBackup = sqliteRows(file, computed);
        // The recompute's log entry tells which state the backup caught, as it is written together
        // with the values.
        const QStringList logged =
            sqliteRows(file, QStringLiteral("SELECT COUNT(*) FROM SALARY_CHANGE_LOG WHERE SOURCE = 'recompute'"));
        // With no such entry in the backup, no employee may have a TotalPay yet. With it, as many
        // must have one as in the finished store. A part of them would mean the backup mixed two
        // states.
        QVERIFY2(logged == QStringList{"0"} ? inBackup == QStringList{"0"} : inBackup == sqliteRows(store, computed),
                 qPrintable(inBackup.join(',')));
        const QString restored = dir.filePath(QStringLiteral("busy-restored.sqlite"));
        QCOMPARE(testing::runSalary({"restore", file, "--db", restored}).exitCode, 0);
        // The log has to hold as well: its seals and the values it covers come from the same
        // moment as the rows.
        QCOMPARE(testing::runSalary({"audit", "verify", "--db", restored}).exitCode, 0);
        QCOMPARE(sqliteRows(restored, QStringLiteral("SELECT COUNT(*) FROM SALARY")),
                 QStringList{QString::number(kEmployees)});
    }

    void onlyItsOwnerUpgradesAPostgresStore() {
        if (lacks(QStringLiteral("postgres")))
            QSKIP("SALARY_TEST_PG names no PostgreSQL database");
        adminRun(QStringLiteral("DO $$ BEGIN CREATE ROLE backup_carol LOGIN; EXCEPTION WHEN duplicate_object THEN END $$"));
        const QString store = newLocation(QStringLiteral("postgres"), QStringLiteral("older"));
        QCOMPARE(testing::runSalary({"init", "--db", store}).exitCode, 0);
        // carol gets the update right first, so that the refusal below can only come from her not
        // owning the store.
        QCOMPARE(testing::runSalary({"grant", "backup_carol", "--db", store}).exitCode, 0);
        const QString version = QStringLiteral("%1.\"SALARY_SCHEMA_VERSION\"").arg(schemas.last());
        // Makes a current store look one version older, which is enough to make the next writing
        // command want to upgrade it.
        QVERIFY(adminRun(QStringLiteral("UPDATE %1 SET \"VERSION\" = \"VERSION\" - 1").arg(version)));

        // The empty database name keeps that of the server URL; only the user changes, so carol
        // reaches the same schema.
        const auto r = testing::runSalary({"recompute", "--db", pgLocation(schemas.last(), {}, "backup_carol")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("by its owner")) && r.err.contains(QStringLiteral("backup_carol may not")),
                 qPrintable(r.err));
        QSqlQuery q(adminDb());
        QVERIFY(q.exec(QStringLiteral("SELECT \"VERSION\" FROM %1").arg(version)) && q.next());
        // Still the lowered version: the refusal came before any step of the upgrade was recorded.
        QCOMPARE(q.value(0).toInt(), model::currentSchemaVersion() - 1);
    }

    void aCopyByPgDumpGrantsNothingOnTheLiveStore() {
        if (lacks(QStringLiteral("postgres")))
            QSKIP("SALARY_TEST_PG names no PostgreSQL database");
        const QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (bins.isEmpty())
            QSKIP("no pg_dump in /usr/lib/postgresql");
        // The folders are named by server version; the last in the list is used, and both tools
        // come from the same one.
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(bins.last());
        for (const char* login : {"backup_alice", "backup_bob", "backup_dave"})
            adminRun(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object THEN END $$")
                         .arg(QLatin1String(login)));
        const QString live = newLocation(QStringLiteral("postgres"), QStringLiteral("live"));
        // Sets up what the copy inherits: alice as holder of the update right and dave as a reader
        // of personal values.
        QCOMPARE(testing::runSalary({"init", "--db", live}).exitCode, 0);
        QCOMPARE(testing::runSalary({"grant", "backup_alice", "--db", live}).exitCode, 0);
        QCOMPARE(testing::runSalary({"personal", "allow", "backup_dave", "--db", live}).exitCode, 0);

        const QUrl url(pgUrl());
        const QString schema = schemas.last();
        const QString copyDb = QStringLiteral("backup_copy_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(adminRun(QStringLiteral("CREATE DATABASE %1").arg(copyDb)));
        // Noted only once the database exists, so that the cleanup drops it even if a later check
        // fails.
        databases << copyDb;
        const QStringList server{"-h", url.host(), "-p", QString::number(url.port(5432)), "-U", url.userName()};
        const QString dump = dir.filePath(QStringLiteral("live.dump"));
        // Dumps just the live store's schema, in the custom format that pg_restore reads. The copy
        // lands on the same server, where roles are shared by all databases, so names and grants
        // in the dump still mean the same people.
        QCOMPARE(QProcess::execute(bin + "pg_dump", QStringList(server) << "-n" << schema << "-Fc" << "-f" << dump
                                                                        << url.path().mid(1)),
                 0);
        QCOMPARE(QProcess::execute(bin + "pg_restore", QStringList(server) << "-d" << copyDb << dump), 0);

        // A holder of the live store who does not own the copy changes nothing in it.
        const auto asAlice = testing::runSalary({"grant", "backup_bob", "--db", pgLocation(schema, copyDb, "backup_alice")});
        QCOMPARE(asAlice.exitCode, 1);
        QVERIFY2(asAlice.err.contains(QStringLiteral("copy")), qPrintable(asAlice.err));
        // Its owner's grant gives the right on the copy alone.
        const QString copy = pgLocation(schema, copyDb);
        const auto asOwner = testing::runSalary({"grant", "backup_bob", "--db", copy});
        QVERIFY2(asOwner.exitCode == 0, qPrintable(asOwner.err));
        // alice came along with the dump and is still listed, though her own grant was refused
        // above. bob is listed on the copy and, as the next check shows, not on the live store.
        QVERIFY(testing::runSalary({"users", "--db", copy}).out.split('\n').contains(QStringLiteral("backup_alice")));
        QVERIFY(testing::runSalary({"users", "--db", copy}).out.split('\n').contains(QStringLiteral("backup_bob")));
        QVERIFY(!testing::runSalary({"users", "--db", live}).out.split('\n').contains(QStringLiteral("backup_bob")));
        // Tries the live store as bob: a right given on the copy must not let him change anything
        // here.
        const auto bobOnLive = testing::runSalary({"revoke", "backup_alice", "--db", pgLocation(schema, {}, "backup_bob")});
        QCOMPARE(bobOnLive.exitCode, 1);
        // The copy's readers of personal values are its own too: denied there, still allowed here.
        QCOMPARE(testing::runSalary({"personal", "deny", "backup_dave", "--db", copy}).exitCode, 0);
        QCOMPARE(testing::runSalary({"personal", "restrict", "--db", copy}).exitCode, 0);
        QVERIFY(!testing::runSalary({"personal", "--db", copy}).out.contains(QStringLiteral("backup_dave")));
        QVERIFY(testing::runSalary({"personal", "--db", live}).out.contains(QStringLiteral("backup_dave")));
        // Connects as dave without the program, to show that the database server itself refuses
        // the column and not just the commands.
        QSqlDatabase asDave = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("backup_dave"));
        asDave.setHostName(url.host());
        asDave.setPort(url.port(5432));
        asDave.setUserName(QStringLiteral("backup_dave"));
        asDave.setDatabaseName(copyDb);
        QVERIFY(asDave.open());
        QSqlQuery readSsn(asDave);
        // The failure is what is wanted. The check of the message below makes sure it is missing
        // permission and not, say, a wrong table name.
        QVERIFY(!readSsn.exec(QStringLiteral("SELECT \"SSN\" FROM %1.\"SALPERS\"").arg(schema)));
        QVERIFY2(readSsn.lastError().text().contains(QStringLiteral("permission denied")),
                 qPrintable(readSsn.lastError().text()));
        // The query and then the handle are replaced by empty ones, as removeDatabase() expects
        // that nothing uses the connection any more.
        readSsn = QSqlQuery();
        asDave.close();
        asDave = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("backup_dave"));
        // After the refused and the permitted changes the copy's log still verifies, so dumping,
        // restoring and granting there left it whole.
        QCOMPARE(testing::runSalary({"audit", "verify", "--db", copy}).exitCode, 0);
    }
};

// These tests need an event loop and the process id but no display, so a QCoreApplication is
// enough. The moc include below belongs to the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestBackupCommands)
#include "test_backup_commands.moc"
