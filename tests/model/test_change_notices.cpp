// The notices a PostgreSQL store sends of each change, as a listening store hears
// them: another connection's changes of any of the employee's tables, never its own.
#include "model/change_notices.h"
#include "test_stores.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

using namespace salary::model;
using namespace salary::model::testing;

namespace {

constexpr int kWaitMs = 5000;  // for a notice to cross the server; not a measure of speed

}  // namespace

class ChangeNoticesTest : public StoreTestCase {
    Q_OBJECT
public:
    // Fixed to one backend, as the notices come from PostgreSQL.
    ChangeNoticesTest() : StoreTestCase(Backend::Postgres) {}

private slots:
    // The number picks the case in the test's switch; each row is a separate run with a new store.
    void noticeOfEachTableFromAnotherConnection_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("employee row") << 0;
        QTest::newRow("personal row") << 1;
        QTest::newRow("history row") << 2;
        QTest::newRow("computed results only") << 3;
        QTest::newRow("employee deleted") << 4;
    }
    void noticeOfEachTableFromAnotherConnection() {
        QFETCH(int, change);
        const QString location = newLocation();
        // Two stores on one location are two connections, which is what makes the second one's
        // changes foreign to the first.
        auto listener = openStore(location);
        auto other = openStore(location);
        QVERIFY(listener && other);
        const Record baker = row(TableId::Salary, "Baker", {{"POSITION", "Clerk"}});
        // Written before the listening starts, so that this setup isn't counted among the notices
        // heard.
        QVERIFY(other->apply({inserted(baker), inserted(row(TableId::Salpers, "Baker"))}).ok());

        ChangeNotices notices(*listener);
        QVERIFY(notices.listening());
        // The spy must be in place before the change is made, or a signal could pass uncounted.
        QSignalSpy heard(&notices, &ChangeNotices::changedElsewhere);
        const Record stored = *other->employeeNamed("Baker");
        WriteResult written;
        switch (change) {
        case 0: {
            // updated() takes the row as stored and as it should be, so the change is made on a
            // copy.
            Record after = stored;
            after.setValue("POSITION", "Payroll clerk");
            written = other->apply({updated(stored, after)});
            break;
        }
        case 1: {
            const Record personal = *other->personalOf("Baker");
            Record after = personal;
            after.setValue("CITY", "Salem");
            written = other->apply({updated(personal, after)});
            break;
        }
        case 2:
            written = other->apply({inserted(row(TableId::Salhist, "Baker", {{"PerDay", 110.0}}))});
            break;
        case 3:
            // The callback stands in for the calculation and returns 12.5 as the one employee's
            // TotalPay; no field is edited by hand in this case.
            written = other->applyResults({{}, {}, {}, {"TotalPay"}, {}}, [](const EmployeeRows&) {
                return EmployeeResults{{12.5}, {}};
            });
            break;
        case 4:
            // Baker has a personal row as well, yet the deletion must be heard as a single change.
            written = other->apply({deleted(stored)});
            break;
        }
        QVERIFY2(written.ok(), qPrintable(written.message));
        // Runs the event loop until the count is 1, since the notice arrives through it and not
        // during apply().
        QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, kWaitMs);
    }

    // The store's own writes are no news to it; a burst of another's is one piece.
    void ownWritesAreNotHeardAndABurstIsHeardOnce() {
        const QString location = newLocation();
        auto listener = openStore(location);
        auto other = openStore(location);
        QVERIFY(listener && other);
        ChangeNotices notices(*listener);
        QSignalSpy heard(&notices, &ChangeNotices::changedElsewhere);

        QVERIFY(listener->apply({inserted(row(TableId::Salary, "Adams"))}).ok());
        QTest::qWait(200);  // lets the own notice arrive and be passed over
        QCOMPARE(heard.count(), 0);

        // Four rows in three tables, written by one apply(), are to give one signal.
        QVERIFY(other->apply({inserted(row(TableId::Salary, "Baker")), inserted(row(TableId::Salpers, "Baker")),
                              inserted(row(TableId::Salhist, "Baker", {{"PerDay", 1.0}})),
                              inserted(row(TableId::Salhist, "Baker", {{"PerDay", 2.0}}))})
                    .ok());
        QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, kWaitMs);
        // The check above returns as soon as the count reaches 1; this wait gives a second signal
        // time to show up before the count is checked again.
        QTest::qWait(200);
        QCOMPARE(heard.count(), 1);
    }

    // A store in a schema whose name could not stand in a channel name as it is
    // (capitals, a dot, a quote) still gets a channel of its own, and is heard.
    void aSchemaOfAnyNameHasAChannel() {
        // This store stays open to create the schema and to drop it at the end.
        auto admin = openStore(newLocation());
        QVERIFY(admin);
        QSqlQuery q(admin->database());
        // The process id keeps the schemas of runs going on side by side apart.
        const QString schema = QStringLiteral("Pay.Office\"%1").arg(QCoreApplication::applicationPid());
        // A quote inside a quoted identifier is doubled: for process 4711 the name Pay.Office"4711
        // is written "Pay.Office""4711".
        QVERIFY(q.exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(QString(schema).replace('"', "\"\""))));
        QString url = qEnvironmentVariable("SALARY_TEST_PG");
        url += url.contains('?') ? '&' : '?';
        // Sets the search path for each connection made with this address. The equals sign is
        // encoded because it is inside a parameter's value, and the quoted name becomes
        // %22Pay.Office%22%224711%22 for process 4711.
        url += QStringLiteral("options=-csearch_path%3D") +
               QString::fromLatin1(QUrl::toPercentEncoding('"' + QString(schema).replace('"', "\"\"") + '"'));
        {
            // The block closes both stores before their schema is dropped.
            auto listener = openStore(url);
            auto other = openStore(url);
            QVERIFY(listener && other);
            QSqlQuery channel(listener->database());
            QVERIFY(channel.exec("SELECT salary_change_channel()") && channel.next());
            // A fixed prefix and 32 hex digits make 47 characters whatever the schema is called,
            // within PostgreSQL's limit of 63 bytes for a channel name.
            QVERIFY2(QRegularExpression("^salary_changes_[0-9a-f]{32}$").match(channel.value(0).toString()).hasMatch(),
                     qPrintable(channel.value(0).toString()));
            // Ends the open result before the same connection is used for listening.
            channel.finish();
            ChangeNotices notices(*listener);
            QVERIFY(notices.listening());
            QSignalSpy heard(&notices, &ChangeNotices::changedElsewhere);
            QVERIFY(other->apply({inserted(row(TableId::Salary, "Baker"))}).ok());
            QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, kWaitMs);
        }
        QVERIFY(q.exec("SET client_min_messages TO WARNING"));  // no notice per dropped object
        QVERIFY(q.exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(QString(schema).replace('"', "\"\""))));
    }
};

int main(int argc, char** argv) {
    // The event loop that the waits and signals depend on needs this object before the test runs.
    QCoreApplication app(argc, argv);
    ChangeNoticesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_change_notices.moc"
