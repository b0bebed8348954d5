#include "test_stores.h"

#include "model/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace salary::model::testing {
namespace {

// What only a SQLite file store does: WAL, waiting for another writer, the file itself.
class SqliteStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Qt runs this before each test and each data row, so a directory that could not be made fails
    // them here and not with a misleading error about a store.
    void init() { QVERIFY(dir_.isValid()); }
    void sharesTheFileInWalMode();
    void writerWaitsForAnotherWriter();
    void historyHasItsIndex();
    void fileThatIsNoStoreIsNotOpened_data();
    void fileThatIsNoStoreIsNotOpened();
    void anotherProgramsFileIsLeftAsItWas_data();
    void anotherProgramsFileIsLeftAsItWas();
    void othersCannotReadTheFiles_data();
    void othersCannotReadTheFiles();
    void fullDiskFailsTheWholeLoadOnce();
    void detailRowsKeepTheirEmployeeAndRaiseItsVersionWhoeverWrites();

private:
    // Shared by all tests and removed with its contents when the test object goes; a reused file
    // name would meet what an earlier test left.
    QTemporaryDir dir_;
};

QString pragma(const Store& store, const char* name) {
    QSqlQuery q(store.database());
    if (!q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) || !q.next())
        return {};
    return q.value(0).toString();
}

void SqliteStoreTest::sharesTheFileInWalMode() {
    const QString path = dir_.filePath(QStringLiteral("wal.sqlite"));
    auto store = openStore(path);
    QVERIFY(store);
    QCOMPARE(store->engine().name(), QStringLiteral("SQLite"));
    QCOMPARE(pragma(*store, "journal_mode"), QStringLiteral("wal"));
    // Checked while the store is still open: SQLite deletes the WAL when the last connection
    // closes cleanly.
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
}

// Another program holds the write lock for a moment; a store of a record waits for
// it instead of failing with "database is locked".
void SqliteStoreTest::writerWaitsForAnotherWriter() {
    const QString path = dir_.filePath(QStringLiteral("busy.sqlite"));
    auto holder = openStore(path);
    QVERIFY(holder);
    QSqlQuery lock(holder->database());
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    // The lock is therefore held before the second thread starts.
    QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(lock.exec(QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") VALUES ('FIRST')")));

    // Written only by the writer thread and read only after join(), so it needs no lock of its
    // own.
    WriteResult waited;
    std::thread writer([&] {
        // A connection belongs to the thread that opens it.
        auto store = openStore(path);
        if (store)
            waited = store->apply({inserted(row(TableId::Salary, QStringLiteral("SECOND")))});
        else
            waited = {WriteOutcome::Refused, QStringLiteral("not opened"), {}};
    });
    // Gives the thread time to open its store and run into the lock. It must stay shorter than the
    // store is willing to wait; on a slow machine the writer may arrive after the COMMIT, and the
    // test then passes without having waited.
    QTest::qWait(300);
    QVERIFY(lock.exec(QStringLiteral("COMMIT")));
    writer.join();
    QVERIFY2(waited.ok(), qPrintable(waited.message));
    // Read through the holder's connection, so the row the other connection committed must be
    // visible here too.
    QCOMPARE(holder->employeeNames(0, 10), (QStringList{QStringLiteral("FIRST"), QStringLiteral("SECOND")}));
}

void SqliteStoreTest::historyHasItsIndex() {
    auto store = openStore(dir_.filePath(QStringLiteral("index.sqlite")));
    QVERIFY(store);
    QSqlQuery q(store->database());
    // Origin 'c' keeps only indexes made by CREATE INDEX and drops those SQLite makes for a key or
    // UNIQUE constraint. A second such index would add its columns to the list and fail the
    // comparison.
    QVERIFY(q.exec(QStringLiteral("SELECT ii.name FROM pragma_index_list('SALHIST') AS il,"
                                  " pragma_index_info(il.name) AS ii WHERE il.origin = 'c' ORDER BY ii.seqno")));
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString();
    QCOMPARE(columns, (QStringList{QStringLiteral("NAME"), QStringLiteral("Date_History")}));
}

void SqliteStoreTest::fileThatIsNoStoreIsNotOpened_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // empty: the file is not created
    QTest::newRow("text file") << QStringLiteral("notes.sqlite") << QByteArray("these are not records\n");
    // SQLite creates a missing file but no missing folders, so this open has to fail.
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder/store.sqlite") << QByteArray();
}

void SqliteStoreTest::fileThatIsNoStoreIsNotOpened() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = dir_.filePath(file);
    if (!content.isEmpty()) {
        // The inner scope closes the file, which writes the bytes out before Store::open reads
        // them.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString error;
    QVERIFY(!Store::open(path, &error));
    // Only the start of the message is fixed, with the full path in it; the reason after the colon
    // may vary.
    QVERIFY2(error.startsWith(QStringLiteral("The store %1 cannot be opened: ").arg(path)), qPrintable(error));
    // A refused file must come through byte for byte, not just still exist.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void SqliteStoreTest::anotherProgramsFileIsLeftAsItWas_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("tables of its own") << QStringList{QStringLiteral("CREATE TABLE notes (body TEXT)"),
                                                      QStringLiteral("INSERT INTO notes VALUES ('keep me')")};
    // Setting the id writes the database header, so this file is not empty although it holds no
    // table.
    QTest::newRow("its own stamp, no table yet") << QStringList{QStringLiteral("PRAGMA application_id = 4242")};
    QTest::newRow("one table named as ours")
        << QStringList{QStringLiteral("CREATE TABLE SALARY (NAME TEXT)")};
}

void SqliteStoreTest::anotherProgramsFileIsLeftAsItWas() {
    QFETCH(QStringList, statements);
    const QString path = dir_.filePath(QStringLiteral("other.sqlite"));
    // The data rows share one path, so the tables of the row before must go first.
    QFile::remove(path);
    {
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed. The block
        // ends both before removeDatabase below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QString error;
    QVERIFY(!Store::open(path, &error));
    QVERIFY2(error.endsWith(QLatin1String("is not a salary store but another program's; it was left as it was.")),
             qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The refusal has to come before any switch to WAL mode, which would rewrite the header and
    // leave files beside the database.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void SqliteStoreTest::othersCannotReadTheFiles_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("storeMode");  // the store's mode before it is opened, 0: a new store
    QTest::addColumn<int>("mode");
    // Modes are octal. In a plain folder a new store gets 0660 less the umask: 022 leaves 0640,
    // 002 leaves 0660 and 077 leaves 0600. Others get no access in any row.
    QTest::newRow("umask 022") << 022 << 0700 << 0 << 0640;
    QTest::newRow("umask 002") << 002 << 0700 << 0 << 0660;
    QTest::newRow("umask 077") << 077 << 0700 << 0 << 0600;
    // The office's shared folder: the group may write a new store whatever the umask.
    QTest::newRow("setgid folder, umask 022") << 022 << 02770 << 0 << 0660;
    QTest::newRow("setgid folder, umask 077") << 077 << 02770 << 0 << 0660;
    // A store that exists keeps its mode whatever the umask, and its WAL and shared memory files
    // must have the same one.
    QTest::newRow("group-writable store, umask 022") << 022 << 0700 << 0660 << 0660;
    QTest::newRow("private store, umask 002") << 002 << 0700 << 0600 << 0600;
}

// The store file, its WAL and its shared memory, as they are while a program has it
// open; the umask is the program's own again once the store is open.
void SqliteStoreTest::othersCannotReadTheFiles() {
    QFETCH(int, mask);
    QFETCH(int, folderMode);
    QFETCH(int, storeMode);
    QFETCH(int, mode);
    // Named after the data row, so each row gets a folder of its own and mkdir does not meet an
    // old one.
    const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkdir(folder));
    // mkdir is subject to the umask; chmod sets the exact mode, the setgid bit included.
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(folderMode)), 0);
    struct stat made {};
    QCOMPARE(stat(QFile::encodeName(folder).constData(), &made), 0);
    // The system may drop the setgid bit without an error, so the mode is read back. 07777 keeps
    // the special bits along with the permissions.
    if ((made.st_mode & 07777) != static_cast<mode_t>(folderMode))
        QSKIP("this user cannot make a setgid folder here (not of the folder's group)");
    const QString path = folder + QStringLiteral("/store.sqlite");
    if (storeMode) {
        // Creates the store and closes it at once, so the open under test finds a finished file
        // with the mode set here.
        openStore(path).reset();
        QCOMPARE(chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(storeMode)), 0);
    }
    const mode_t before = umask(static_cast<mode_t>(mask));
    auto store = openStore(path);
    // The umask can be read only by setting it. This one call restores the old mask and returns
    // the one openStore left behind, which must still be the test's.
    const mode_t left = umask(before);
    QCOMPARE(static_cast<int>(left), mask);
    QVERIFY(store);
    // A real write, so that the WAL and the shared memory are in use when their modes are read.
    QVERIFY(store->apply({inserted(row(TableId::Salary, QStringLiteral("ADAMS")))}).ok());
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        struct stat st {};
        QVERIFY2(stat(QFile::encodeName(file).constData(), &st) == 0, qPrintable(file));
        QCOMPARE(static_cast<int>(st.st_mode & 0777), mode);
    }
}

// No file may grow past a limit: the disk is full for the store. The load fails
// with SQLite's own words, is rolled back once, and the store goes on.
void SqliteStoreTest::fullDiskFailsTheWholeLoadOnce() {
    // SQLite may roll a transaction back by itself when a write fails, and a second rollback then
    // has nothing to undo. A warning that mentions it fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("rollback")));
    const QString path = dir_.filePath(QStringLiteral("full.sqlite"));
    auto store = openStore(path);
    QVERIFY(store);
    QVERIFY(store->load({row(TableId::Salary, QStringLiteral("KEPT"))}, false).ok());
    std::vector<Record> rows;
    // Each row carries 14 characters of name and 45 of position, so 20000 rows come to about 1.2
    // MB, far beyond the 64 KiB allowed below.
    for (int i = 0; i < 20000; ++i)
        rows.push_back(row(TableId::Salary, QStringLiteral("EMPLOYEE %1").arg(i, 5, 10, QLatin1Char('0')),
                           {{"POSITION", QString(45, QLatin1Char('p'))}}));

    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error that SQLite can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // The limit holds for every file the process writes, and the WAL is the one that grows during
    // the load. Only the soft limit is lowered, since an unprivileged process could not raise the
    // hard one again.
    full.rlim_cur = static_cast<rlim_t>(QFileInfo(path + QStringLiteral("-wal")).size() + 64 * 1024);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    // This load replaces the stored rows, so KEPT can be found afterwards only if the whole load
    // was undone.
    const WriteResult w = store->load(rows, true);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!w.ok());
    QVERIFY2(w.message.contains(QLatin1String("disk I/O error")), qPrintable(w.message));
    QCOMPARE(store->employeeNames(0, 10), QStringList{QStringLiteral("KEPT")});
    QCOMPARE(store->employeeCount(), 1);
    // Would fail if the broken load had left its transaction open.
    QVERIFY(store->load({row(TableId::Salary, QStringLiteral("LATER"))}, false).ok());
}

// Gives -1 when the employee is missing or the query fails, which matches none of the versions
// expected below.
qint64 versionOf(const Store& store, const QString& name) {
    QSqlQuery q(store.database());
    q.prepare(QStringLiteral("SELECT \"ROW_VERSION\" FROM \"SALARY\" WHERE \"NAME\" = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// The program's load checks its detail rows' employees and raises each employee's
// version once itself, the row triggers that do so standing aside; the sqlite3 shell,
// which has none of the program's functions or session tables, still meets them.
void SqliteStoreTest::detailRowsKeepTheirEmployeeAndRaiseItsVersionWhoeverWrites() {
    const QString shellProgram = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shellProgram.isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    const QString path = dir_.filePath(QStringLiteral("details.sqlite"));
    auto store = openStore(path);
    QVERIFY(store);
    const QString kept = QStringLiteral("KEPT"), added = QStringLiteral("ADDED"), alone = QStringLiteral("ALONE");
    QVERIFY(store->load({row(TableId::Salary, kept)}, false).ok());
    const auto history = [](const QString& name, int day) {
        return row(TableId::Salhist, name, {{"Date_History", QDate(2024, 1, day)}});
    };
    const WriteResult loaded = store->load({row(TableId::Salary, added), row(TableId::Salary, alone),
                                            row(TableId::Salpers, added), history(added, 1), history(added, 2),
                                            history(kept, 3), history(kept, 4)},
                                           false);
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    // One step per employee, not per row: KEPT has two history rows and ADDED three detail rows,
    // yet both stand at 1. ALONE has none and stays at 0.
    QCOMPARE(versionOf(*store, kept), 1);
    QCOMPARE(versionOf(*store, added), 1);
    QCOMPARE(versionOf(*store, alone), 0);
    QCOMPARE(store->historyOf(kept).size(), 2u);

    // Runs one SQL text in a separate process with a connection of its own. With -bail the shell
    // stops at the first error and exits with a failure code; said is overwritten on every call,
    // so it holds the errors of the last one.
    const auto shell = [&](const QString& sql, QString* said) {
        QProcess p;
        p.start(shellProgram, {QStringLiteral("-bail"), path, sql});
        const bool ran = p.waitForFinished(30000);
        *said = QString::fromUtf8(p.readAllStandardError());
        return ran && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QString said;
    QVERIFY(!shell(QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\", \"Date_History\") VALUES ('GHOST', '2024-01-05')"),
                   &said));
    QVERIFY2(said.contains(QLatin1String("no employee of this NAME")), qPrintable(said));
    QVERIFY(!shell(QStringLiteral("INSERT INTO \"SALPERS\" (\"NAME\") VALUES ('GHOST')"), &said));
    QVERIFY2(shell(QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\", \"Date_History\") VALUES ('KEPT', '2024-01-05')"),
                   &said),
             qPrintable(said));
    // One row from the shell raises the version by one: 1 becomes 2.
    QCOMPARE(versionOf(*store, kept), 2);
    QVERIFY2(shell(QStringLiteral("DELETE FROM \"SALHIST\" WHERE \"NAME\" = 'KEPT'"), &said), qPrintable(said));
    // KEPT now has three history rows, of 3, 4 and 5 January. The trigger runs for each deleted
    // row, so 2 becomes 5.
    QCOMPARE(versionOf(*store, kept), 5);
    QVERIFY2(shell(QStringLiteral("INSERT INTO \"SALPERS\" (\"NAME\") VALUES ('ALONE')"), &said), qPrintable(said));
    QCOMPARE(versionOf(*store, alone), 1);
    // The shell's writes to the others' details leave ADDED where the load put it.
    QCOMPARE(versionOf(*store, added), 1);
}

}  // namespace
}  // namespace salary::model::testing

// Runs the tests without a GUI application. The moc file must be included here because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(salary::model::testing::SqliteStoreTest)
#include "test_sqlite_store.moc"
