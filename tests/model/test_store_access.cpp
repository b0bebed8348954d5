/*
 * Checks who may change a store: the right its creator gets, how it is granted and revoked, and
 * that the last holder cannot lose it. The suite runs for the backend given to runAccessTests, and
 * two tests skip the backend where their rule is kept by other means. On SQLite the acting user is
 * the operating system's, on PostgreSQL the database login. After a refusal the tests mostly read
 * the store again, since an error message alone does not prove that nothing was written.
 */
#include "store_suites.h"

#include "model/access.h"

#include <QSqlQuery>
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
    void serverKeepsTheRight();

private:
    // Call this before granting to any of these names on PostgreSQL, where a grant to an unknown
    // user fails.
    void ensureUsers() {
        for (const char* user : {"alice", "zoe", "boss", "other", "clerk"})
            ensureDatabaseUser(QString::fromLatin1(user));
    }
};

void StoreAccessTest::creatorHoldsTheRight() {
    auto store = freshStore();
    QVERIFY(store);
    const QString me = store->actingUser();
    QVERIFY(!me.isEmpty());
    QCOMPARE(me, backend() == Backend::Sqlite ? Store::currentOsUser() : QStringLiteral("postgres"));
    QCOMPARE(store->usersWithRight(), QStringList{me});
    QVERIFY(store->hasUpdateRight(me));
    QVERIFY(!store->hasUpdateRight(QStringLiteral("someone-else")));
    // An empty name holds nothing, so a user who could not be determined gets no right.
    QVERIFY(!store->hasUpdateRight(QString()));
}

void StoreAccessTest::grantAndRevoke() {
    ensureUsers();
    auto store = freshStore();
    QVERIFY(store);
    const QString me = store->actingUser();
    QString error;
    QVERIFY(store->grant(QStringLiteral("zoe"), &error));
    QVERIFY(store->grant(QStringLiteral("alice"), &error));
    QVERIFY(store->grant(QStringLiteral("alice"), &error));  // already granted: nothing to do
    // The list comes back sorted. Where the acting user falls in it depends on who runs the test,
    // so the expected list is sorted here as well.
    QStringList expected{QStringLiteral("alice"), me, QStringLiteral("zoe")};
    expected.sort();
    QCOMPARE(store->usersWithRight(), expected);
    QVERIFY(store->hasUpdateRight(QStringLiteral("alice")));
    // User names are compared with their letter case.
    QVERIFY(!store->hasUpdateRight(QStringLiteral("Alice")));

    QVERIFY(store->revoke(QStringLiteral("alice"), &error));
    QVERIFY(!store->hasUpdateRight(QStringLiteral("alice")));
    // Granting twice succeeds, but taking a right that is not held is an error, and its message
    // names the user.
    QVERIFY(!store->revoke(QStringLiteral("alice"), &error));
    QVERIFY2(error.contains(QLatin1String("alice")), qPrintable(error));

    QVERIFY(!store->grant(QString(), &error));
    QVERIFY(!error.isEmpty());
    // Cleared so that the text checked below comes from the next call and not from the one before.
    error.clear();
    QVERIFY(!store->grant(QString(65, QLatin1Char('u')), &error));
    QVERIFY(!error.isEmpty());
}

// The right goes to whoever creates the store, once: opening a store again must not
// hand it to the user who opens it.
void StoreAccessTest::rightsLastAndOnlyTheCreatorIsGranted() {
    ensureUsers();
    const QString location = newLocation();
    {
        auto store = openStore(location);
        QVERIFY(store);
        const QString me = store->actingUser();
            QVERIFY(store->grant(QStringLiteral("alice"), nullptr));
        // Works only after the grant to alice, because a sole holder cannot be revoked. The block
        // then closes the store, so that the same user can open it again without the right.
        QVERIFY(store->revoke(me, nullptr));
    }
    auto again = openStore(location);
    QVERIFY(again);
    QCOMPARE(again->usersWithRight(), QStringList{QStringLiteral("alice")});
}

// The name is taken once under the real environment and once with both variables replaced, and the
// two must agree. The variables are put back before the checks, so a failure does not carry the
// false name into later tests.
void StoreAccessTest::currentUserIgnoresTheEnvironment() {
    const QString me = Store::currentOsUser();
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    qputenv("USER", "intruder");
    qputenv("LOGNAME", "intruder");
    const QString seen = Store::currentOsUser();
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    QCOMPARE(seen, me);
    QVERIFY(seen != QLatin1String("intruder"));
}

// The store itself refuses, whatever a caller forgot to ask.
void StoreAccessTest::withoutTheRightNothingIsImportedOrGranted() {
    if (backend() == Backend::Postgres)
        QSKIP("the test's database user is a superuser, who holds every right; see serverKeepsTheRight");
    auto store = freshStore();
    QVERIFY(store);
    const QString me = store->actingUser();
    // Loaded while this user still holds the right, to give the refused loads something to damage.
    QVERIFY(store->load({row(TableId::Salary, QStringLiteral("KEPT"))}, false).ok());
    QString error;
    QVERIFY(store->grant(QStringLiteral("boss"), &error));
    QVERIFY(store->revoke(me, &error));
    QVERIFY(!store->actingUserMayUpdate());

    // Both kinds of load must be refused: one would remove KEPT, the other would add a row beside
    // it.
    for (const bool replace : {true, false}) {
        const WriteResult w = store->load({row(TableId::Salary, QStringLiteral("ADDED"))}, replace);
        QVERIFY(!w.ok());
        QVERIFY2(w.message.contains(QLatin1String("update right")) && w.message.contains(me), qPrintable(w.message));
    }
    QCOMPARE(store->employeeCount(), 1);
    QVERIFY(store->employeeNamed(QStringLiteral("KEPT")));

    // Whoever lost the right cannot give it back to themselves.
    QVERIFY(!store->grant(me, &error));
    QVERIFY2(error.contains(QLatin1String("update right")), qPrintable(error));
    QVERIFY(!store->revoke(QStringLiteral("boss"), &error));
    QCOMPARE(store->usersWithRight(), QStringList{QStringLiteral("boss")});
}

void StoreAccessTest::theLastHolderKeepsTheRight() {
    auto store = freshStore();
    QVERIFY(store);
    const QString me = store->actingUser();
    QString error;
    QVERIFY(!store->revoke(me, &error));
    QCOMPARE(error, QStringLiteral("At least one user must hold the update right."));
    QCOMPARE(store->usersWithRight(), QStringList{me});
}

// Each round, two programs take the right from the two holders at the same moment:
// one of them must be refused.
void StoreAccessTest::holdersRevokingEachOtherAtOnceLeaveOne() {
    ensureUsers();
    const QString location = newLocation();
    auto store = openStore(location);
    QVERIFY(store);
    const QString me = store->actingUser();
    const QString other = QStringLiteral("other");
    constexpr int kRounds = 20;
    // Whether the two revokes really overlap is a matter of timing, so the race is run many times.
    for (int round = 0; round < kRounds; ++round) {
        QString error;
        // SQLite: straight into the table, for once this user has lost the right no
        // command gives it back. PostgreSQL: a superuser holds it whatever happens.
        const auto restore = [&](const QString& user) {
            return backend() == Backend::Postgres ? store->grant(user, &error)
                                                  : grantRight(store->database(), user, &error);
        };
        // Grants both again at the start of each round, since the round before left only one
        // holder. The one who still holds the right is granted it once more without harm.
        QVERIFY2(restore(me) && restore(other), qPrintable(error));
        std::latch start(2);
        std::atomic<int> revoked{0};
        const auto revoke = [&](const QString& user) {
            // Each thread opens its own store, as a connection belongs to one thread, and does so
            // before the latch so that only the revokes race.
            auto mine = Store::open(location, nullptr);
            // Reached even when the open failed; otherwise the other thread would wait forever.
            start.arrive_and_wait();
            if (mine && mine->revoke(user, nullptr))
                ++revoked;
        };
        std::thread a(revoke, me), b(revoke, other);
        a.join();
        b.join();
        // If both threads counted two holders before either wrote, both revokes would succeed and
        // nobody would hold the right.
        QCOMPARE(revoked.load(), 1);
        QCOMPARE(store->usersWithRight().size(), 1);
    }
}

// A second desktop logs in as a database user who does not hold the right: the server
// itself refuses its changes of entered values, whatever the program does, and lets
// it store the computed results.
void StoreAccessTest::serverKeepsTheRight() {
    if (backend() != Backend::Postgres)
        QSKIP("on SQLite the file's permissions are the boundary");
    ensureUsers();
    const QString location = newLocation();
    auto owner = openStore(location);
    QVERIFY(owner);
    QVERIFY(owner->apply({inserted(row(TableId::Salary, QStringLiteral("ADAMS"), {{"POSITION", QStringLiteral("Clerk")}}))})
                .ok());
    // The same store through a second login. The owner's connection stays open to look at the
    // results from outside.
    auto clerk = openStore(locationAs(location, QStringLiteral("clerk")));
    QVERIFY(clerk);
    QCOMPARE(clerk->actingUser(), QStringLiteral("clerk"));
    QVERIFY(!clerk->actingUserMayUpdate());
    QCOMPARE(clerk->usersWithRight(), QStringList{QStringLiteral("postgres")});

    const Record before = *clerk->employeeNamed(QStringLiteral("ADAMS"));
    Record promoted = before;
    promoted.setValue(QStringLiteral("POSITION"), QStringLiteral("Chief"));
    WriteResult w = clerk->apply({updated(before, promoted)});
    QVERIFY(!w.ok());
    QVERIFY2(w.message.contains(QLatin1String("does not hold the update right")), qPrintable(w.message));
    // Starts from before and not from promoted, so TotalPay is the only value that differs. Had
    // POSITION changed as well, the whole update would be refused.
    Record computed = before;
    computed.setValue(QStringLiteral("TotalPay"), 1234.5);
    w = clerk->apply({updated(before, computed)});
    QVERIFY2(w.ok(), qPrintable(w.message));

    // Raw SQL on the clerk's own connection goes past the program's checks, so these refusals can
    // come only from the server. The last statement tries to enter the clerk in the table of
    // holders.
    QSqlQuery q(clerk->database());
    for (const char* sql : {"UPDATE \"SALARY\" SET \"POSITION\" = 'Chief'",
                            "INSERT INTO \"SALARY\" (\"NAME\") VALUES ('BAKER')",
                            "DELETE FROM \"SALARY\"",
                            "INSERT INTO \"SALARY_ACCESS\" (\"USER_NAME\") VALUES ('clerk')"})
        QVERIFY2(!q.exec(QLatin1String(sql)), sql);
    // The role that carries the right has a name given by the server, so it is asked for and not
    // written here. The clerk cannot join it either.
    QVERIFY(q.exec(QStringLiteral("SELECT salary_update_role()")) && q.next());
    QVERIFY(!q.exec(QStringLiteral("GRANT \"%1\" TO clerk").arg(q.value(0).toString())));
    QString error;
    QVERIFY(!clerk->grant(QStringLiteral("clerk"), &error));
    QCOMPARE(error, QStringLiteral("Only a user who holds the update right may change it; clerk does not."));
    // A replacing load, which would have removed ADAMS; the two checks below show the row and its
    // position as they were.
    QVERIFY(!clerk->load({row(TableId::Salary, QStringLiteral("BAKER"))}, true).ok());
    QCOMPARE(owner->employeeNames(0, 10), QStringList{QStringLiteral("ADAMS")});
    QCOMPARE(fieldOf(owner->employeeNamed(QStringLiteral("ADAMS")), "POSITION"), QVariant(QStringLiteral("Clerk")));

    QVERIFY2(owner->grant(QStringLiteral("clerk"), &error), qPrintable(error));
    // The grant takes effect on the connection the clerk already has open.
    QVERIFY(clerk->actingUserMayUpdate());
    // Read again, because storing TotalPay has changed the row since before was read.
    const Record now = *clerk->employeeNamed(QStringLiteral("ADAMS"));
    promoted = now;
    promoted.setValue(QStringLiteral("POSITION"), QStringLiteral("Chief"));
    w = clerk->apply({updated(now, promoted)});
    QVERIFY2(w.ok(), qPrintable(w.message));
    // The new holder may take the right even from the user who granted it. The clerk is then the
    // last holder and cannot give it up.
    QVERIFY2(clerk->revoke(QStringLiteral("postgres"), &error), qPrintable(error));
    QVERIFY(!clerk->revoke(QStringLiteral("clerk"), &error));
    QCOMPARE(error, QStringLiteral("At least one user must hold the update right."));
    // The owner was revoked just above but is a superuser, so the call gets as far as the missing
    // user and fails on that.
    QVERIFY(!owner->grant(QStringLiteral("nobody-here"), &error));
    QVERIFY2(error.contains(QLatin1String("no user nobody-here")), qPrintable(error));
}

}  // namespace

// Gives the result of qExec, which is 0 when every test passed.
int runAccessTests(Backend backend, int argc, char** argv) {
    StoreAccessTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_access.moc"
