/*
 * Checks what `salary --version` and `salary info` print by running the program as a child process
 * and reading its exit code, output and error text. Each test starts with a new store, which it
 * fills through the fixture or changes by direct SQL before the program reads it. Values are then
 * picked out of the "LABEL: value" lines and compared.
 */
#include "support/os_users.h"
#include "support/salary_process.h"
#include "support/test_store.h"

#include <QSqlQuery>
#include <QtTest>

using namespace salary;

// salary --version and salary info: which program this is, and what a store is.
class TestInfoCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

    // The value after "LABEL:" in salary info's output.
    static QString field(const QString& out, const QString& label) {
        // The first line with the label wins. For "Employees: 2" the label's 9 characters and the
        // colon are cut, and trimming " 2" leaves "2".
        for (const QString& line : out.split('\n'))
            if (line.startsWith(label + ':'))
                return line.mid(label.size() + 1).trimmed();
        // A marker instead of an empty string keeps a missing line apart from an empty value, and
        // a failed comparison then names the label.
        return QStringLiteral("<no %1>").arg(label);
    }
    QString info() const {
        const auto r = testing::runSalary({"info", "--db", data->location});
        // A failed run is only logged here; its output still goes back, and the caller's check
        // decides the test.
        if (r.exitCode != 0)
            qWarning("salary info: %s", qPrintable(r.err));
        return r.out;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so changes made to one
    // store do not reach the next test.
    void init() { data = std::make_unique<testing::TestStore>(); }

    void versionNamesTheProjectVersion_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("long") << "--version";
        QTest::newRow("short") << "-V";
    }
    void versionNamesTheProjectVersion() {
        QFETCH(QString, option);
        const auto r = testing::runSalary({option});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("salary " SALARY_PROJECT_VERSION)), qPrintable(r.out));
    }

    void aStoreMadeBySalaryNamesItsVersionAndHolders() {
        const QString location = data->dir.filePath("new.sqlite");
        const QString clerk = testing::otherOsUser();
        QCOMPARE(testing::runSalary({"init", "--db", location}).exitCode, 0);
        QCOMPARE(testing::runSalary({"grant", clerk, "--db", location}).exitCode, 0);
        // Trimming drops the line end and mid() the leading "salary ", so "salary 1.2.3" would
        // leave "1.2.3".
        const QString version = testing::runSalary({"--version"}).out.trimmed().mid(QStringLiteral("salary ").size());

        const auto r = testing::runSalary({"info", "--db", location});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(field(r.out, "Store"), "SQLite file " + location);
        QCOMPARE(field(r.out, "Schema version"), QString::number(data->store->stamp().layout));
        QCOMPARE(field(r.out, "Created by version"), version);
        QCOMPARE(field(r.out, "Last upgraded by version"), "not recorded");
        QCOMPARE(field(r.out, "Employees"), "0");
        // Both lists are sorted because the order of holders is not part of the check. Only the
        // clerk was granted the right; the current user is expected as the one who ran init.
        QStringList holders = field(r.out, "Update right").split(", ");
        holders.sort();
        QStringList expected{model::Store::currentOsUser(), clerk};
        expected.sort();
        QCOMPARE(holders, expected);
    }

    void anUpgradedStoreNamesItsUpgraderAndCountsItsEmployees() {
        data->addEmployee("ADAMS, ANN");
        data->addEmployee("BAKER, BOB");
        QSqlQuery q(data->store->database());
        QVERIFY(q.exec("UPDATE SALARY_SCHEMA_VERSION SET CREATED_BY = NULL, UPGRADED_BY = '0.0.9'"));
        // A store of the release before the right had holders; the program keeps the
        // last one, so the row goes behind its back.
        QVERIFY(q.exec("DELETE FROM SALARY_ACCESS"));

        const QString out = info();
        QCOMPARE(field(out, "Created by version"), "not recorded");
        QCOMPARE(field(out, "Last upgraded by version"), "0.0.9");
        QCOMPARE(field(out, "Employees"), "2");
        QCOMPARE(field(out, "Update right"), "nobody");
    }

    // Names stored before letter case and spaces around them were one name are kept,
    // and listed so that the office can settle them.
    void namesAlikeInAStoreAreListed() {
        data->addEmployee("ALDEN, MARGO");
        data->addEmployee("BAKER, BOB");
        QVERIFY(!info().contains("Names alike"));
        QSqlQuery q(data->store->database());
        QVERIFY(q.exec("INSERT INTO SALARY (NAME) VALUES ('alden, margo'), (' Alden, Margo'), ('baker, bob')"));
        // The first group's order follows character codes: space, then capitals, then small
        // letters. Its line starts with three spaces, two of indent and one belonging to the
        // stored name. With endsWith, nothing may follow the list.
        QVERIFY2(info().endsWith("Names alike but for letter case or spaces around them:\n"
                                 "   Alden, Margo | ALDEN, MARGO | alden, margo\n"
                                 "  BAKER, BOB | baker, bob\n"),
                 qPrintable(info()));
    }

    void noStoreIsMadeWhereThereIsNone() {
        const QString missing = data->dir.filePath("missing.sqlite");
        const auto r = testing::runSalary({"info", "--db", missing});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("There is no store"), qPrintable(r.err));
        // SQLite by default creates a missing file on opening it, so the error alone would not
        // prove that none was left behind.
        QVERIFY(!QFileInfo::exists(missing));
    }

    void strayArgumentsAreRefused() {
        const auto r = testing::runSalary({"info", "now", "--db", data->location});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("Usage: salary info"));
    }
};

QTEST_GUILESS_MAIN(TestInfoCommand)
#include "test_info_command.moc"
