/*
 * Tests who may update a store: the user who creates it gets the right, and it can be granted and
 * revoked but not taken from the last holder. The tests compare what the store reports with the
 * login name from Store::currentOsUser, mostly through one store and its error texts. The last
 * test sets two threads on one location to see that concurrent revokes keep the same rule.
 * runAccessTests runs the whole class against the one backend it is given.
 */
#include "store_suites.h"

#include "model/access.h"

#include <QTest>

#include <atomic>
#include <latch>
#include <thread>

namespace salary::model::testing {
namespace {

class StoreAccessTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void creatorHoldsTheRight();
    void grantAndRevoke();
    void rightsLastAndOnlyTheCreatorIsGranted();
    void currentUserIgnoresTheEnvironment();
    void withoutTheRightNothingIsImportedOrGranted();
    void theLastHolderKeepsTheRight();
    void holdersRevokingEachOtherAtOnceLeaveOne();
};

void StoreAccessTest::creatorHoldsTheRight() {
    const QString me = Store::currentOsUser();
    QVERIFY(!me.isEmpty());
    auto store = freshStore();
    QVERIFY(store);
    QCOMPARE(store->usersWithRight(), QStringList{me});
    QVERIFY(store->hasUpdateRight(me));
    QVERIFY(!store->hasUpdateRight(QStringLiteral("someone-else")));
    // An empty user name must not count as a holder.
    QVERIFY(!store->hasUpdateRight(QString()));
}

void StoreAccessTest::grantAndRevoke() {
    auto store = freshStore();
    QVERIFY(store);
    const QString me = Store::currentOsUser();
    QString error;
    QVERIFY(store->grant(QStringLiteral("zoe"), &error));
    QVERIFY(store->grant(QStringLiteral("alice"), &error));
    QVERIFY(store->grant(QStringLiteral("alice"), &error));  // already granted: nothing to do
    QStringList expected{QStringLiteral("alice"), me, QStringLiteral("zoe")};
    // The login name is known only at run time, so the expected list is sorted here.
    // usersWithRight must return the names in that same order, with alice once despite her two
    // grants.
    expected.sort();
    QCOMPARE(store->usersWithRight(), expected);
    QVERIFY(store->hasUpdateRight(QStringLiteral("alice")));
    // User names are told apart by case.
    QVERIFY(!store->hasUpdateRight(QStringLiteral("Alice")));

    QVERIFY(store->revoke(QStringLiteral("alice"), &error));
    QVERIFY(!store->hasUpdateRight(QStringLiteral("alice")));
    // A second revoke has nothing to take away and is refused with a message naming the user,
    // unlike a repeated grant, which succeeds.
    QVERIFY(!store->revoke(QStringLiteral("alice"), &error));
    QVERIFY2(error.contains(QLatin1String("alice")), qPrintable(error));

    QVERIFY(!store->grant(QString(), &error));
    QVERIFY(!error.isEmpty());
    // Cleared so that the message about the empty name cannot pass for the one about the
    // 65-character name.
    error.clear();
    QVERIFY(!store->grant(QString(65, QLatin1Char('u')), &error));
    QVERIFY(!error.isEmpty());
}

// The right goes to whoever creates the store, once: opening a store again must not
// hand it to the user who opens it.
void StoreAccessTest::rightsLastAndOnlyTheCreatorIsGranted() {
    const QString location = newLocation();
    const QString me = Store::currentOsUser();
    {
        auto store = openStore(location);
        QVERIFY(store);
            QVERIFY(store->grant(QStringLiteral("alice"), nullptr));
        // Accepted only because alice holds the right by now; before the grant this would remove
        // the last holder and be refused.
        QVERIFY(store->revoke(me, nullptr));
    }
    auto again = openStore(location);
    QVERIFY(again);
    QCOMPARE(again->usersWithRight(), QStringList{QStringLiteral("alice")});
}

void StoreAccessTest::currentUserIgnoresTheEnvironment() {
    const QString me = Store::currentOsUser();
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    qputenv("USER", "intruder");
    qputenv("LOGNAME", "intruder");
    const QString seen = Store::currentOsUser();
    // Written back before the comparisons, since a failing QCOMPARE returns at once and would
    // leave "intruder" in both variables for the tests that follow.
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    QCOMPARE(seen, me);
    QVERIFY(seen != QLatin1String("intruder"));
}

// The store itself refuses, whatever a caller forgot to ask.
void StoreAccessTest::withoutTheRightNothingIsImportedOrGranted() {
    auto store = freshStore();
    QVERIFY(store);
    const QString me = Store::currentOsUser();
    QVERIFY(store->load({row(TableId::Salary, QStringLiteral("KEPT"))}, false).ok());
    QString error;
    QVERIFY(store->grant(QStringLiteral("boss"), &error));
    // From here on the store acts for a user without the right. The grant to boss has to come
    // first, or this revoke would be refused as that of the last holder.
    QVERIFY(store->revoke(me, &error));
    QVERIFY(!store->actingUserMayUpdate());

    // Both values of the flag must be refused. The count of 1 below shows that neither attempt
    // added ADDED or removed KEPT.
    for (const bool replace : {true, false}) {
        const WriteResult w = store->load({row(TableId::Salary, QStringLiteral("ADDED"))}, replace);
        QVERIFY(!w.ok());
        QVERIFY2(w.message.contains(QLatin1String("update right")) && w.message.contains(me), qPrintable(w.message));
    }
    QCOMPARE(store->employeeCount(), 1);
    QVERIFY(store->employeeNamed(QStringLiteral("KEPT")));

    // A user without the right can neither give it back to himself nor take it from boss.
    QVERIFY(!store->grant(me, &error));
    QVERIFY2(error.contains(QLatin1String("update right")), qPrintable(error));
    QVERIFY(!store->revoke(QStringLiteral("boss"), &error));
    QCOMPARE(store->usersWithRight(), QStringList{QStringLiteral("boss")});
}

void StoreAccessTest::theLastHolderKeepsTheRight() {
    auto store = freshStore();
    QVERIFY(store);
    const QString me = Store::currentOsUser();
    QString error;
    QVERIFY(!store->revoke(me, &error));
    QCOMPARE(error, QStringLiteral("At least one user must hold the update right."));
    QCOMPARE(store->usersWithRight(), QStringList{me});
}

// Each round, two programs take the right from the two holders at the same moment:
// one of them must be refused.
void StoreAccessTest::holdersRevokingEachOtherAtOnceLeaveOne() {
    const QString location = newLocation();
    auto store = openStore(location);
    QVERIFY(store);
    const QString me = Store::currentOsUser();
    const QString other = QStringLiteral("other");
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        QString error;
        // Straight into the table: once this user has lost the right, no command gives it back.
        QVERIFY2(grantRight(store->database(), me, &error) && grantRight(store->database(), other, &error),
                 qPrintable(error));
        std::latch start(2);
        std::atomic<int> revoked{0};
        const auto revoke = [&](const QString& user) {
            // A Qt SQL connection may be used only in the thread that made it, so each thread
            // opens a store of its own.
            auto mine = Store::open(location, nullptr);
            // Reached even when the open failed, since the other thread would otherwise wait on
            // the latch for ever.
            start.arrive_and_wait();
            if (mine && mine->revoke(user, nullptr))
                ++revoked;
        };
        // Both threads act as the login user. If me is revoked first, the other revoke fails for
        // want of the right; if other goes first, me is the last holder and stays.
        std::thread a(revoke, me), b(revoke, other);
        a.join();
        b.join();
        QCOMPARE(revoked.load(), 1);
        QCOMPARE(store->usersWithRight().size(), 1);
    }
}

}  // namespace

int runAccessTests(Backend backend, int argc, char** argv) {
    StoreAccessTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "store_access_test.moc"
