/*
 * Opens a store file of layout 2 so that it is upgraded, and checks what became of it. Before each
 * test, init() puts a new copy of the fixture at path_; the tests read its tables as text over
 * connections of their own and compare the texts from before and after the upgrade. The
 * application version is set before opening wherever the stamp is checked, because opening records
 * it there. Further tests make a step fail, plant a history row without an employee, or open a new
 * path to see what a new store gets.
 */
#include "test_stores.h"

#include "model/sql_names.h"
#include "model/upgrade_steps.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace salary::model::testing {
namespace {

// Every row of every table of a SQLite file, as text, read beside the store: of every
// column, or of the columns given for the table.
QStringList dump(const QString& path, const QStringList& tables, const QHash<QString, QString>& columnsOf = {}) {
    QStringList rows;
    const QString connection = QStringLiteral("upgrade-dump");
    {
        // The inner block ends the database handle and its queries before removeDatabase() below;
        // Qt warns that the connection is still in use if a handle is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // An error text goes in among the rows, so a failed open or query does not pass for an
        // empty table.
        if (!db.open())
            rows << db.lastError().text();

        for (const QString& t : tables) {
            QSqlQuery q(db);
            const QString columns = columnsOf.value(t, QStringLiteral("*"));
            if (!q.exec(QStringLiteral("SELECT %2 FROM \"%1\" ORDER BY 1").arg(t, columns)))
                rows << q.lastError().text();
            while (q.next()) {
                QStringList values{t};
                // A null gets a mark of its own, since toString() would make it the same as an
                // empty text.
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                rows << values.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// The columns each table has now, for a dump of those columns only.
QHash<QString, QString> columnsNow(const QString& path, const QStringList& tables) {
    // Names are joined in the order of cid, the order in which SELECT * gives them, so a later
    // dump of these columns can equal an earlier dump of the whole table.
    QHash<QString, QString> columns;
    const QString connection = QStringLiteral("upgrade-columns");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        for (const QString& t : tables) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(t));
            QStringList names;
            // The quotes let names such as PD# stand in a SELECT, where they would not parse bare.
            while (q.next())
                names << QLatin1Char('"') + q.value(0).toString() + QLatin1Char('"');
            columns.insert(t, names.join(u','));
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return columns;
}

// First column of the first row, read over the store's own connection. A failed query or an empty
// result gives an invalid QVariant, which toInt() turns into 0.
QVariant scalar(const Store& store, const QString& sql) {
    QSqlQuery q(store.database());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// SALARY_SCHEMA_VERSION is not in this list because the upgrade is meant to change its row.
const QStringList kKeptTables{QStringLiteral("SALARY"), QStringLiteral("SALPERS"), QStringLiteral("SALHIST"),
                              QStringLiteral("SALARY_ACCESS"), QStringLiteral("SALARY_COUNT")};

class StoreUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. dir_ lasts for the whole run and QFile::copy
    // does not overwrite, so the file of the previous test is removed first.
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("old.sqlite"));
        QFile::remove(path_);
        QVERIFY(QFile::copy(QStringLiteral(SALARY_FIXTURES "/v2-demo.sqlite"), path_));
        // A copy takes over the permissions of its source; from a read-only fixture it could not
        // be upgraded.
        QVERIFY(QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner));
    }
    void storeOfTheFirstReleaseIsUpgradedWithEveryRow();
    void failedStepLeavesTheStoreAsItWas();
    void upgradedStoreKeepsDetailsWithTheirEmployees();
    void newStoreHasTheCurrentLayoutAndItsCreator();

private:
    QTemporaryDir dir_;
    QString path_;
};

void StoreUpgradeTest::storeOfTheFirstReleaseIsUpgradedWithEveryRow() {
    const QStringList before = dump(path_, kKeptTables);
    // Read before the store is opened: afterwards the list would include the columns that the
    // upgrade adds, and the two dumps would differ.
    const auto columns = columnsNow(path_, kKeptTables);
    QCOMPARE(before.size(), 20 + 19 + 125 + 2 + 1);
    // The bar in the pattern keeps out SALARY_ACCESS and SALARY_COUNT, whose rows begin with
    // SALARY too.
    QCOMPARE(before.filter(QRegularExpression(QStringLiteral("^SALARY\\|"))).size(), 20);
    QCOMPARE(before.filter(QRegularExpression(QStringLiteral("^SALHIST\\|"))).size(), 125);
    QCoreApplication::setApplicationVersion(QStringLiteral("7.3.1"));
    {
        auto store = openStore(path_);
        QVERIFY(store);
        QCOMPARE(scalar(*store, QStringLiteral("PRAGMA application_id")).toInt(), kSqliteApplicationId);
        QCOMPARE(scalar(*store, QStringLiteral("SELECT \"VERSION\" FROM \"SALARY_SCHEMA_VERSION\"")).toInt(),
                 currentSchemaVersion());
        QCOMPARE(store->employeeCount(), 20);
        QVERIFY(store->hasUpdateRight(QStringLiteral("clerk")));
        const StoreStamp stamp = store->stamp();
        QCOMPARE(stamp.layout, currentSchemaVersion());
        QCOMPARE(stamp.createdBy, QString());  // from before versions were kept
        QCOMPARE(stamp.upgradedBy, QStringLiteral("7.3.1"));
    }
    // Every row, with every value it had; the upgrade only adds columns.
    QCOMPARE(dump(path_, kKeptTables, columns), before);
    // Opened again, there is nothing to upgrade: the stamp stays.
    QCoreApplication::setApplicationVersion(QStringLiteral("7.3.2"));
    auto again = openStore(path_);
    QVERIFY(again);
    QCOMPARE(again->stamp().upgradedBy, QStringLiteral("7.3.1"));
}

// One step fails (its column is there already, added by hand): none of the steps
// before it stays, and the store keeps its layout.
void StoreUpgradeTest::failedStepLeavesTheStoreAsItWas() {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("upgrade-spoil"));
        db.setDatabaseName(path_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE \"SALARY_SCHEMA_VERSION\" ADD COLUMN \"UPGRADED_BY\" TEXT")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("upgrade-spoil"));
    const QStringList before = dump(path_, kKeptTables);
    QString error;
    QVERIFY(!Store::open(path_, &error));
    QVERIFY2(error.contains(QLatin1String("upgrade to the layout of version 3")), qPrintable(error));
    QCOMPARE(dump(path_, kKeptTables), before);
    // The one row still says layout 2; the null beside it is the UPGRADED_BY column added by hand
    // above, which no step has filled.
    QCOMPARE(dump(path_, {QStringLiteral("SALARY_SCHEMA_VERSION")}),
             QStringList{QStringLiteral("SALARY_SCHEMA_VERSION|2|<null>")});
}

// A history row whose employee was deleted meanwhile, as an earlier version let
// happen: it goes with the upgrade, and no new one can be written.
void StoreUpgradeTest::upgradedStoreKeepsDetailsWithTheirEmployees() {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("upgrade-orphan"));
        db.setDatabaseName(path_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\") VALUES ('GONE, GUS')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("upgrade-orphan"));
    const QStringList before = dump(path_, kKeptTables);
    {
        auto store = openStore(path_);
        QVERIFY(store);
        QSqlQuery q(store->database());
        // The same statement that the old layout accepted above must now fail on the upgraded
        // tables.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\") VALUES ('GONE, GUS')")));
    }
    const QStringList after = dump(path_, kKeptTables);
    // Sizes are compared, not contents, because these dumps take every column and the upgrade adds
    // some. One row less means that just the planted one went.
    QCOMPARE(after.size(), before.size() - 1);
    QCOMPARE(before.filter(QStringLiteral("GONE, GUS")).size(), 1);
    QVERIFY(after.filter(QStringLiteral("GONE, GUS")).isEmpty());
}

// A new store records the version that created it and leaves upgradedBy empty, the reverse of the
// upgraded store above.
void StoreUpgradeTest::newStoreHasTheCurrentLayoutAndItsCreator() {
    QCoreApplication::setApplicationVersion(QStringLiteral("8.0"));
    auto store = openStore(dir_.filePath(QStringLiteral("new.sqlite")));
    QVERIFY(store);
    const StoreStamp stamp = store->stamp();
    QCOMPARE(stamp.layout, currentSchemaVersion());
    QCOMPARE(stamp.createdBy, QStringLiteral("8.0"));
    QCOMPARE(stamp.upgradedBy, QString());
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA application_id")).toInt(), kSqliteApplicationId);
}

}  // namespace
}  // namespace salary::model::testing

QTEST_GUILESS_MAIN(salary::model::testing::StoreUpgradeTest)
#include "test_store_upgrade.moc"
