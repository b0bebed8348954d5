#include "support/os_users.h"
#include "support/salary_process.h"
#include "support/test_store.h"

#include <QtTest>

#include <unistd.h>

using namespace salary;

// salary grant, revoke and users: the update right kept in the store.
class TestAccessCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    QStringList withDb(QStringList args) const { return args << "--db" << data->location; }
    // The right goes to someone else, and this user is left without it.
    void giveTheRightAway() {
        QString error;
        QVERIFY(data->store->grant("boss", &error));
        QVERIFY(data->store->revoke(model::Store::currentOsUser(), &error));
    }

private slots:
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
        const QString format = command.section('-', 1);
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

    void badUsageIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("grant without a user") << QStringList{"grant"};
        QTest::newRow("grant with two users") << QStringList{"grant", "a", "b"};
        QTest::newRow("unknown option") << QStringList{"users", "--all"};
    }
    void badUsageIsRefused() {
        QFETCH(QStringList, args);
        const auto r = testing::runSalary(withDb(args));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("Usage"));
    }
};

QTEST_GUILESS_MAIN(TestAccessCommands)
#include "test_access_commands.moc"
