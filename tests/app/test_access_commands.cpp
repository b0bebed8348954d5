#include "support/os_users.h"
#include "support/salary_process.h"
#include "support/test_store.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace salary;

// Two OS accounts of one new group, made for a test and removed with it: only root
// can make them.
struct OfficeUsers {
    const QString group = QStringLiteral("slt%1g").arg(getpid());
    const QStringList users{QStringLiteral("slt%1a").arg(getpid()), QStringLiteral("slt%1b").arg(getpid())};
    bool made = false;

    static bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    OfficeUsers() {
        made = run("groupadd", {group});
        for (const QString& user : users)
            made = made && run("useradd", {"--no-create-home", "--no-user-group", "--gid", group, "--shell",
                                           "/usr/sbin/nologin", user});
    }
    ~OfficeUsers() {
        for (const QString& user : users)
            run("userdel", {user});
        run("groupdel", {group});
    }
    // salary run as that user, with the group as its only group.
    QProcess* start(const QString& user, const QStringList& args, QObject* parent) const {
        auto* p = new QProcess(parent);
        p->start("setpriv", QStringList{"--reuid=" + user, "--regid=" + group, "--init-groups", SALARY_EXECUTABLE} +
                                args);
        return p;
    }
};

// salary grant, revoke and users: the update right kept in the store.
class TestAccessCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    // args is taken by value, so the caller's list stays as it was and --db lands after the
    // command's own arguments.
    QStringList withDb(QStringList args) const { return args << "--db" << data->location; }
    // The right goes to someone else, and this user is left without it.
    void giveTheRightAway() {
        QString error;
        // The grant has to come first: the last holder keeps the right, so this user can only be
        // revoked once boss holds it.
        QVERIFY(data->store->grant("boss", &error));
        QVERIFY(data->store->revoke(model::Store::currentOsUser(), &error));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the rights or
    // employees left by another.
    void init() { data = std::make_unique<testing::TestStore>(); }

    void theCreatorHoldsTheRightAndHandsItOn() {
        const QString me = model::Store::currentOsUser();
        QCOMPARE(testing::runSalary(withDb({"users"})).out, me + "\n");
        const QString clerk = testing::otherOsUser();
        auto r = testing::runSalary(withDb({"grant", clerk}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(data->store->hasUpdateRight(clerk));
        r = testing::runSalary(withDb({"revoke", clerk}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!data->store->hasUpdateRight(clerk));
    }

    void onlyAHolderChangesTheRight() {
        giveTheRightAway();
        for (const char* command : {"grant", "revoke"}) {
            const auto r = testing::runSalary(
                withDb({command, command == QLatin1String("grant") ? testing::otherOsUser() : "boss"}));
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("update right"), qPrintable(r.err));
        }
        QCOMPARE(data->store->usersWithRight(), QStringList{"boss"});
    }

    // Every command that changes entered values refuses a user without the right and
    // leaves the store as it was; reading commands go on.
    void withoutTheRightOnlyReadingCommandsRun_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("changes");
        QTest::newRow("import-csv") << "import-csv" << true;
        QTest::newRow("import-paradox") << "import-paradox" << true;
        QTest::newRow("export-csv") << "export-csv" << false;
        QTest::newRow("export-paradox") << "export-paradox" << false;
    }
    void withoutTheRightOnlyReadingCommandsRun() {
        QFETCH(QString, command);
        QFETCH(bool, changes);
        data->addEmployee("ADAMS, ANN");
        data->addEmployee("BAKER, BO");
        QTemporaryDir files;
        // The part after the first hyphen: import-csv gives csv, so the files are made by
        // export-csv.
        const QString format = command.section('-', 1);
        // Exported while both employees exist and this user still holds the right. The files then
        // hold two employees and the store, after the delete, one.
        QCOMPARE(testing::runSalary(withDb({"export-" + format, files.path()})).exitCode, 0);
        data->store->apply({{model::RowChange::Kind::Delete, *data->store->employeeNamed("BAKER, BO"), {}}});
        giveTheRightAway();

        const QStringList args = changes ? QStringList{command, files.path(), "--replace"}
                                         : QStringList{command, files.path(), "--force"};
        const auto r = testing::runSalary(withDb(args));
        if (changes) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("update right") && r.err.contains(model::Store::currentOsUser()), qPrintable(r.err));
        } else {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        // An import that got through would have replaced the store's one employee with the two in
        // the files.
        QCOMPARE(data->store->employeeCount(), 1);
        QCOMPARE(testing::runSalary(withDb({"users"})).out, "boss\n");
    }

    // A store this user cannot write is opened for viewing: the commands that read go
    // on, saying it is read-only, and the others are refused with the file as it was.
    // As root, who may write any file, the commands run as the user nobody.
    void aStoreThatCannotBeWrittenIsOnlyViewed() {
        data->addEmployee("ADAMS, ANN");
        const QString location = data->location;
        data->store.reset();  // closed: the WAL is written into the file and removed
        QFile::setPermissions(data->dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(location, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile file(location);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const auto runReadOnly = [&](const QStringList& args) {
            QProcess p;
            if (geteuid() == 0)
                p.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                               SALARY_EXECUTABLE} + withDb(args));
            else
                p.start(SALARY_EXECUTABLE, withDb(args));
            p.waitForFinished(60000);
            return testing::SalaryRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                                      QString::fromUtf8(p.readAllStandardError())};
        };
        const QString readOnly = "The store " + location + " is read-only: it can be viewed and exported, not changed.";
        auto r = runReadOnly({"users"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, model::Store::currentOsUser() + "\n");
        QVERIFY2(r.err.contains(readOnly), qPrintable(r.err));
        r = runReadOnly({"grant", testing::otherOsUser()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("The store is read-only: it can be viewed, not changed."), qPrintable(r.err));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(!QFile::exists(location + "-wal"));
        QFile::setPermissions(data->dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Two users of one group, each with the default umask, share a store in the
    // group's setgid folder: when both change the right at the same moment, neither
    // finds the other's -wal or -shm read-only.
    void twoUsersOfTheGroupWriteAtTheSameMoment() {
        if (geteuid() != 0)
            QSKIP("two OS users of one group are made with useradd, which needs root");
        if (QStandardPaths::findExecutable("useradd").isEmpty() || QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("useradd or setpriv is not installed");
        const OfficeUsers office;
        QVERIFY2(office.made, "groupadd or useradd failed");
        QCOMPARE(chmod(QFile::encodeName(data->dir.path()).constData(), 0711), 0);
        const QString folder = data->dir.filePath("office");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(OfficeUsers::run("chgrp", {office.group, folder}));
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 02770), 0);
        const QString location = folder + "/salary.sqlite";
        const mode_t before = umask(022);
        {
            QString error;
            auto store = model::Store::open(location, &error);
            QVERIFY2(store, qPrintable(error));
            for (const QString& user : office.users)
                QVERIFY2(store->grant(user, &error), qPrintable(error));
        }
        // Each holder hands the right to an account of its own and takes it back.
        const QStringList others{"daemon", "bin"};
        QStringList failures;
        for (int round = 0; round < 30; ++round) {
            QList<QProcess*> running;
            for (int u = 0; u < 2; ++u)
                running << office.start(office.users[u],
                                        {round % 2 ? "revoke" : "grant", others[u], "--db", location}, this);
            for (QProcess* p : running) {
                if (!p->waitForFinished(30000) || p->exitCode() != 0)
                    failures << QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(p->readAllStandardError()));
                delete p;
            }
        }
        umask(before);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(location).constData(), &st), 0);
        QCOMPARE(static_cast<int>(st.st_mode & 0777), 0660);
    }

    void badUsageIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("grant without a user") << QStringList{"grant"};
        QTest::newRow("grant with two users") << QStringList{"grant", "a", "b"};
        QTest::newRow("unknown option") << QStringList{"users", "--all"};
    }
    void badUsageIsRefused() {
        QFETCH(QStringList, args);
        const auto r = testing::runSalary(withDb(args));
        // Wrong usage ends with 2, which keeps it apart from the 1 of a command refused for want
        // of the right.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("Usage"));
    }
};

QTEST_GUILESS_MAIN(TestAccessCommands)
#include "test_access_commands.moc"
