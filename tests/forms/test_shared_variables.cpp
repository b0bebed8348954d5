/*
 * Checks host::Library, which is opened with an alias path and the location of a store. The path
 * decides whether the library opens at all, the store decides whether the current user has the
 * update right, and the variable is shared between Library objects.
 */
#include "host/library.h"
#include "support/test_store.h"

#include <QtTest>

using namespace salary;

class TestSharedVariables : public QObject {
    Q_OBJECT
private slots:
    void creatorHoldsTheRightUntilRevoked() {
        testing::TestStore data;
        host::Library lib;
        QVERIFY2(lib.open(":VOR:VarLib", data.location), qPrintable(lib.lastError()));
        QVERIFY(lib.getUpdateAccess());
        QString error;
        // The grant has to come before the revoke, which would otherwise be refused. The same open
        // Library then answers no where it had answered yes, so the right is looked up at each
        // call and not remembered from open().
        QVERIFY(data.store->grant("boss", &error));  // the last holder cannot give the right up
        QVERIFY(data.store->revoke(model::Store::currentOsUser(), &error));
        QVERIFY(!lib.getUpdateAccess());
    }

    void whereThereIsNoStoreThereIsNoRightAndNoStoreIsMade() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.sqlite");
        host::Library lib;
        QVERIFY2(lib.open(":VOR:VarLib", missing), qPrintable(lib.lastError()));
        QVERIFY(!lib.getUpdateAccess());
        // SQLite by default creates a database it is asked to open, so the folder must still be
        // empty after the question.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void keepsTheValueHandedOver() {
        testing::TestStore data;
        host::Library lib;
        QVERIFY(lib.open(":vor:varlib", data.location));  // names in any case
        lib.setVar(5);
        host::Library other;
        QVERIFY(other.open(":VOR:VarLib", data.location));
        QCOMPARE(other.var().toInt(), 5);  // one value for the session
    }

    // Without the setting the library is found from the executable's own path, as an
    // installed program finds it; the setting names another folder.
    void theAliasSettingOverridesTheInstalledFolder() {
        testing::TestStore data;
        const QByteArray setting = qgetenv("SALARY_ALIAS_VOR");
        qunsetenv("SALARY_ALIAS_VOR");
        host::Library installed;
        // Both results are kept and checked only after the setting is put back: a failing QVERIFY
        // returns at once, and the tests that follow would run with the wrong alias folder.
        const bool openedInstalled = installed.open(":VOR:VarLib", data.location);
        QTemporaryDir elsewhere;
        qputenv("SALARY_ALIAS_VOR", elsewhere.path().toLocal8Bit());
        host::Library overridden;
        const bool openedElsewhere = overridden.open(":VOR:VarLib", data.location);
        qputenv("SALARY_ALIAS_VOR", setting);

        QVERIFY2(openedInstalled, qPrintable(installed.lastError()));
        QVERIFY(!openedElsewhere);
        QVERIFY2(overridden.lastError().contains(elsewhere.path()), qPrintable(overridden.lastError()));
    }

    void aLibraryThatFailsToOpenGivesNoRightAndKeepsNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such library") << ":VOR:NoLib";
        QTest::newRow("no such alias") << ":NOALIAS:VarLib";
        QTest::newRow("a path in the name") << ":VOR:../VarLib";
        QTest::newRow("not an alias path") << "/tmp/VarLib";
    }
    void aLibraryThatFailsToOpenGivesNoRightAndKeepsNothing() {
        QFETCH(QString, path);
        testing::TestStore data;
        host::Library lib;
        QVERIFY(!lib.open(path, data.location));
        // The store itself is a good one, so the refusal comes from the library alone. A value set
        // on a library that did not open is dropped, and var() stays invalid.
        QVERIFY(!lib.getUpdateAccess());
        lib.setVar(7);
        QVERIFY(!lib.var().isValid());
    }
};

QTEST_MAIN(TestSharedVariables)
#include "test_shared_variables.moc"
