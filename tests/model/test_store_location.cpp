#include "model/store_location.h"

#include "model/engine.h"

#include <QTest>

namespace salary::model {
namespace {

class StoreLocationTest : public QObject {
    Q_OBJECT

private slots:
    void readsLocations_data();
    void readsLocations();
    void refusesLocations_data();
    void refusesLocations();
};

void StoreLocationTest::readsLocations_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("display");
    QTest::newRow("file") << QStringLiteral("salary.sqlite") << false << QStringLiteral("salary.sqlite") << QString()
                          << -1 << QString() << QString() << QString() << QString() << QStringLiteral("salary.sqlite");
    QTest::newRow("file with colon") << QStringLiteral("/data/pay:2027.sqlite") << false
                                     << QStringLiteral("/data/pay:2027.sqlite") << QString() << -1 << QString()
                                     << QString() << QString() << QString() << QStringLiteral("/data/pay:2027.sqlite");
    QTest::newRow("full address") << QStringLiteral("postgresql://pay:s3cret@db.example:5433/salary") << true
                                  << QString() << QStringLiteral("db.example") << 5433 << QStringLiteral("pay")
                                  << QStringLiteral("s3cret") << QStringLiteral("salary") << QString()
                                  << QStringLiteral("postgresql://pay@db.example:5433/salary");
    QTest::newRow("no password, no port") << QStringLiteral("postgres://pay@localhost/salary") << true << QString()
                                          << QStringLiteral("localhost") << -1 << QStringLiteral("pay") << QString()
                                          << QStringLiteral("salary") << QString()
                                          << QStringLiteral("postgres://pay@localhost/salary");
    QTest::newRow("encoded password") << QStringLiteral("postgresql://pay:a%40b%2Fc@h/db") << true << QString()
                                      << QStringLiteral("h") << -1 << QStringLiteral("pay") << QStringLiteral("a@b/c")
                                      << QStringLiteral("db") << QString() << QStringLiteral("postgresql://pay@h/db");
    QTest::newRow("parameters") << QStringLiteral("postgresql://h/db?sslmode=require&options=-csearch_path%3Dx")
                                << true << QString() << QStringLiteral("h") << -1 << QString() << QString()
                                << QStringLiteral("db") << QStringLiteral("options='-csearch_path=x';sslmode='require'")
                                << QStringLiteral("postgresql://h/db?sslmode=require&options=-csearch_path%3Dx");
    QTest::newRow("quote in a parameter") << QStringLiteral("postgresql://h/db?application_name=it's") << true
                                          << QString() << QStringLiteral("h") << -1 << QString() << QString()
                                          << QStringLiteral("db") << QStringLiteral("application_name='it\\'s'")
                                          << QStringLiteral("postgresql://h/db?application_name=it's");
    // What libpq takes besides a host and a database in the address.
    QTest::newRow("local socket") << QStringLiteral("postgresql:///salary") << true << QString() << QString() << -1
                                  << QString() << QString() << QStringLiteral("salary") << QString()
                                  << QStringLiteral("postgresql:///salary");
    QTest::newRow("socket folder and port") << QStringLiteral("postgresql:///salary?host=/run/pg&port=5433") << true
                                            << QString() << QStringLiteral("/run/pg") << 5433 << QString() << QString()
                                            << QStringLiteral("salary") << QString()
                                            << QStringLiteral("postgresql:///salary?host=/run/pg&port=5433");
    QTest::newRow("service") << QStringLiteral("postgresql://?service=payroll") << true << QString() << QString() << -1
                             << QString() << QString() << QString() << QStringLiteral("service='payroll'")
                             << QStringLiteral("postgresql://?service=payroll");
    QTest::newRow("no database: the user's") << QStringLiteral("postgresql://pay:s3cret@h:5432") << true << QString()
                                             << QStringLiteral("h") << 5432 << QStringLiteral("pay")
                                             << QStringLiteral("s3cret") << QString() << QString()
                                             << QStringLiteral("postgresql://pay@h:5432");
    QTest::newRow("password as a parameter")
        << QStringLiteral("postgresql://h/db?password=s3cret&sslmode=disable") << true << QString()
        << QStringLiteral("h") << -1 << QString() << QStringLiteral("s3cret") << QStringLiteral("db")
        << QStringLiteral("sslmode='disable'") << QStringLiteral("postgresql://h/db?sslmode=disable");
    QTest::newRow("hosts and ports") << QStringLiteral("postgresql://a:1,b:2/db") << true << QString()
                                     << QStringLiteral("a,b") << -1 << QString() << QString() << QStringLiteral("db")
                                     << QStringLiteral("port='1,2'") << QStringLiteral("postgresql://a:1,b:2/db");
}

void StoreLocationTest::readsLocations() {
    QFETCH(QString, location);
    QFETCH(bool, postgres);
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, options);
    QFETCH(QString, display);
    QString error;
    const auto loc = parseStoreLocation(location, &error);
    QVERIFY2(loc, qPrintable(error));
    QCOMPARE(loc->engine->name() == QLatin1String("PostgreSQL"), postgres);
    QCOMPARE(loc->sqlitePath, path);
    QCOMPARE(loc->host, host);
    QCOMPARE(loc->port, port);
    QCOMPARE(loc->user, user);
    QCOMPARE(loc->password, password);
    QCOMPARE(loc->databaseName, database);
    QCOMPARE(loc->connectOptions, options);
    QCOMPARE(loc->display, display);
}

void StoreLocationTest::refusesLocations_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QString() << QStringLiteral("No store file was given.");
    QTest::newRow("scheme alone") << QStringLiteral("postgresql:") << QStringLiteral("is not valid");
    QTest::newRow("short scheme alone") << QStringLiteral("POSTGRES:") << QStringLiteral("is not valid");
    QTest::newRow("one slash") << QStringLiteral("postgresql:/salary") << QStringLiteral("is not valid");
    QTest::newRow("odd parameter") << QStringLiteral("postgresql://h/db?host%20x=1") << QStringLiteral("is not valid");
    QTest::newRow("unknown parameter") << QStringLiteral("postgresql://pay:s3cret@h/db?colour=red")
                                       << QStringLiteral("\"colour\"");
    QTest::newRow("bad escape in the password") << QStringLiteral("postgresql://pay:s3cret%zz@h/db")
                                                << QStringLiteral("is not valid");
    QTest::newRow("port no number") << QStringLiteral("postgresql://pay:s3cret@h:five/db")
                                    << QStringLiteral("port \"five\" is no number");
    QTest::newRow("semicolon") << QStringLiteral("postgresql://h/db?options=a%3Bb") << QStringLiteral("cannot be used");
}

void StoreLocationTest::refusesLocations() {
    QFETCH(QString, location);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!parseStoreLocation(location, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("s3cret")), qPrintable(error));
}

}  // namespace
}  // namespace salary::model

QTEST_GUILESS_MAIN(salary::model::StoreLocationTest)
#include "test_store_location.moc"
