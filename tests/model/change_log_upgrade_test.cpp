// A store of the layout before the change log, upgraded in place: every row stays,
// and from then on changes are logged. A store of a newer layout is left alone.
#include "test_stores.h"

#include "model/change_log.h"
#include "model/schema_sql.h"
#include "model/sql_names.h"
#include "model/upgrade_steps.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace salary::model::testing {
namespace {

// The layout at which makeStoreBeforeTheLog() stops. It has to stay below currentSchemaVersion(),
// or opening the store would upgrade nothing; the first test checks this.
constexpr int kLayoutBeforeTheLog = 3;

// The tables that onFile() dumps, in this order. The log's own rows are not among them, so a dump
// taken before the upgrade can be compared with one taken after it.
const QStringList kTables{QStringLiteral("SALARY"), QStringLiteral("SALPERS"), QStringLiteral("SALHIST"),
                          QStringLiteral("SALARY_ACCESS"), QStringLiteral("SALARY_COUNT"),
                          QStringLiteral("SALARY_SCHEMA_VERSION")};

// Runs statements on a file of its own connection, beside any store.
QStringList onFile(const QString& path, const QStringList& statements, bool dump = false) {
    // Collects error texts and dumped rows alike, so without a dump an empty list means that every
    // statement ran. A statement that fails does not stop those after it.
    QStringList out;
    const QString connection = QStringLiteral("upgrade-fixture");
    {
        // The connection and the query must be gone before removeDatabase() is called, as Qt warns
        // of a connection still in use; hence the block. Removing it frees the name for the next
        // call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            out << db.lastError().text();
        QSqlQuery q(db);
        for (const QString& sql : statements)
            if (!q.exec(sql))
                out << QStringLiteral("failed: %1: %2").arg(sql, q.lastError().text());
        for (const QString& t : dump ? kTables : QStringList{}) {
            if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t)))
                out << q.lastError().text();
            while (q.next()) {
                QStringList values{t};
                // Writes each row as the table name and its values joined by bars. NULL becomes
                // <null>, so it cannot be mistaken for an empty text.
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << values.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

// The store as the program before the change log made it, with rows in every table.
QString makeStoreBeforeTheLog(const QString& path) {
    // Creates the base layout, stamps its version, takes it through the program's own upgrade
    // steps as far as the layout wanted, and then adds the rows. Returns the error text, which is
    // empty on success.
    QStringList sql = createBaseSchemaSql(SqlDialect::Sqlite);
    sql << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(quoted(kVersionTable), quoted(kVersionColumn))
               .arg(kBaseSchemaVersion);
    const QStringList failures = onFile(path, sql);
    if (!failures.isEmpty())
        return failures.join(u'\n');
    const QString connection = QStringLiteral("upgrade-step");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // Step 0 leads from the base layout to the next, so the index is the distance from the
        // base: with a base of 1, layouts 1 and 2 would run steps 0 and 1. The first error ends
        // the loop.
        for (int layout = kBaseSchemaVersion; layout < kLayoutBeforeTheLog && error.isEmpty(); ++layout)
            upgradeSteps()[static_cast<std::size_t>(layout - kBaseSchemaVersion)].run(q, SqlDialect::Sqlite, &error);
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        return error;
    // The steps were run by hand, so the version is stamped here. The rows come after it and
    // include NULLs, a history row without a date and amounts with fractions, values that a
    // careless copy of a table could change.
    return onFile(path, {QStringLiteral("UPDATE \"SALARY_SCHEMA_VERSION\" SET \"VERSION\" = %1, \"CREATED_BY\" = '0.1.0'")
                             .arg(kLayoutBeforeTheLog),
                         QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\", \"POSITION\", \"TotalPay\", \"WorkYearCalc\") "
                                        "VALUES ('ROE, RAY', 'Clerk', 1234.56, 0.25), ('AX, AL', NULL, NULL, NULL)"),
                         QStringLiteral("INSERT INTO \"SALPERS\" (\"NAME\", \"SSN\", \"DOB\") "
                                        "VALUES ('ROE, RAY', '000-00-0001', '1960-01-01')"),
                         QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\", \"Date_History\", \"PerDay\") "
                                        "VALUES ('ROE, RAY', '2024-10-01', 150.5), ('ROE, RAY', NULL, 151)"),
                         QStringLiteral("INSERT INTO \"SALARY_ACCESS\" VALUES ('clerk')")})
        .join(u'\n');
}

// Hashes the main file alone. Changes still waiting in the -wal file beside it do not show, so the
// caller has to look at that file too.
QByteArray digest(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Both tests keep their stores in dir_, under different file names, and the directory is removed
// together with the test object.
class ChangeLogUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void upgradeKeepsEveryRowAndLogsFromThenOn();
    void storeOfANewerLayoutIsRefusedUntouched();

private:
    QTemporaryDir dir_;
};

// Dumps the old store, opens it, makes one change and dumps it again. The two dumps may differ in
// the changed employee and the version row, and nowhere else.
void ChangeLogUpgradeTest::upgradeKeepsEveryRowAndLogsFromThenOn() {
    QVERIFY(currentSchemaVersion() > kLayoutBeforeTheLog);
    const QString path = dir_.filePath(QStringLiteral("before.sqlite"));
    const QString made = makeStoreBeforeTheLog(path);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QStringList before = onFile(path, {}, true);
    // Rows per table in the order of kTables. SALARY_COUNT has its one row although the fixture
    // inserts none there.
    QCOMPARE(before.size(), 2 + 1 + 2 + 1 + 1 + 1);
    {
        // Opening the store is what upgrades it. The block closes it again before onFile() reads
        // the file through a connection of its own.
        auto store = openStore(path);
        QVERIFY(store);
        QCOMPARE(store->stamp().layout, currentSchemaVersion());
        QCOMPARE(store->employeeCount(), 2);
        QString error;
        auto entries = readAllChanges(store->database(), 0, &error);
        QVERIFY2(entries, qPrintable(error));
        QVERIFY(entries->empty());  // the upgrade itself changes no row
        const Record employee = *store->employeeNamed(QStringLiteral("AX, AL"));
        // Only POSITION differs between the two records, so the log must gain exactly one entry,
        // holding the new value.
        Record after = employee;
        after.setValue(QStringLiteral("POSITION"), QStringLiteral("Analyst"));
        QVERIFY(store->apply({updated(employee, after)}).ok());
        entries = readAllChanges(store->database(), 0, &error);
        QCOMPARE(entries->size(), std::size_t{1});
        QCOMPARE(entries->front().text(ChangeEntry::NewValue), QStringLiteral("Analyst"));
    }
    QStringList after = onFile(path, {}, true);
    // Every row as it was, but the one changed since and the version's stamp.
    const auto replaced = [](QStringList rows, const QString& prefix) {
        // The negative lookahead keeps the rows that do not begin with any of the given
        // alternatives.
        return rows.filter(QRegularExpression(QStringLiteral("^(?!%1)").arg(prefix)));
    };
    // An escaped bar is the separator within a dumped row; the plain one divides the two
    // alternatives, the row of AX, AL in SALARY and the version row.
    const QString changed = QStringLiteral("SALARY\\|AX, AL\\||SALARY_SCHEMA_VERSION\\|");
    QCOMPARE(replaced(after, changed), replaced(before, changed));
    // The filter hides some rows from the comparison above, so the totals show that none of those
    // was lost or doubled.
    QCOMPARE(after.size(), before.size());
    // The upgrade raises the version but keeps 0.1.0 as the creator. The last column takes the
    // running program's version, or NULL if it has none.
    QVERIFY(after.contains(QStringLiteral("SALARY_SCHEMA_VERSION|%1|0.1.0|%2")
                               .arg(currentSchemaVersion())
                               .arg(QCoreApplication::applicationVersion().isEmpty()
                                        ? QStringLiteral("<null>")
                                        : QCoreApplication::applicationVersion())));
}

// Makes a store of the current layout, raises its version number by one and expects the next open
// to fail without writing anything.
void ChangeLogUpgradeTest::storeOfANewerLayoutIsRefusedUntouched() {
    const QString path = dir_.filePath(QStringLiteral("newer.sqlite"));
    {
        auto store = openStore(path);
        QVERIFY(store);
    }
    // Leaving WAL mode moves all content into the main file, so the digest taken next covers the
    // whole store.
    QVERIFY(onFile(path, {QStringLiteral("PRAGMA journal_mode=DELETE"),
                          QStringLiteral("UPDATE \"SALARY_SCHEMA_VERSION\" SET \"VERSION\" = %1")
                              .arg(currentSchemaVersion() + 1)})
                .filter(QStringLiteral("failed")).isEmpty());
    const QByteArray before = digest(path);
    QString error;
    QVERIFY(!Store::open(path, &error));
    QVERIFY2(error.contains(QLatin1String("newer program")), qPrintable(error));
    QCOMPARE(digest(path), before);
    // A write in WAL mode could leave the main file as it was and land here, so this file must be
    // absent or empty as well.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")) || QFileInfo(path + QStringLiteral("-wal")).size() == 0);
}

}  // namespace
}  // namespace salary::model::testing

QTEST_GUILESS_MAIN(salary::model::testing::ChangeLogUpgradeTest)
#include "change_log_upgrade_test.moc"
