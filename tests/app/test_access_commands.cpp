#include "support/salary_process.h"
#include "support/test_store.h"

#include <QtTest>

using namespace salary;

// salary grant, revoke and users: the update right kept in the store.
class TestAccessCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    QStringList withDb(QStringList args) const { return args << "--db" << data->location; }

private slots:
    void init() { data = std::make_unique<testing::TestStore>(); }

    void theCreatorHoldsTheRightAndHandsItOn() {
        const QString me = model::Store::currentOsUser();
        QCOMPARE(testing::runSalary(withDb({"users"})).out, me + "\n");
        auto r = testing::runSalary(withDb({"grant", "clerk"}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(data->store->hasUpdateRight("clerk"));
        r = testing::runSalary(withDb({"revoke", "clerk"}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!data->store->hasUpdateRight("clerk"));
    }

    void onlyAHolderChangesTheRight() {
        QString error;
        QVERIFY(data->store->revoke(model::Store::currentOsUser(), &error));
        const auto r = testing::runSalary(withDb({"grant", "clerk"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("update right"));
        QVERIFY(!data->store->hasUpdateRight("clerk"));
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
