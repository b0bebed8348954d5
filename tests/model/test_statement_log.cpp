// PostgreSQL logs the rows a statement inserts or deletes once per statement: the
// entries are those its row triggers wrote before, in a store upgraded from that
// layout and in a new one alike, and the digests and seals carried through them hold.
#include "test_stores.h"

#include "support/raw_connection.h"

#include "model/audit_chain.h"
#include "model/digest_check.h"
#include "model/engine.h"
#include "model/schema_sql.h"
#include "model/sql_names.h"
#include "model/upgrade_steps.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace salary::model::testing {
namespace {

using salary::testing::RawConnection;

// The store as the layout before the statement triggers made it.
QString makeStoreOfRowTriggers(const RawConnection& c) {
    // Gives an empty string on success and otherwise the error text. The whole store is made in
    // one transaction, so on a failure nothing is committed and closing the connection discards
    // it.
    QSqlQuery q(c.database());
    QStringList sql{QStringLiteral("BEGIN")};
    sql << createBaseSchemaSql(c.engine())
        << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(quoted(kVersionTable), quoted(kVersionColumn))
               .arg(kBaseSchemaVersion);
    for (const QString& s : sql)
        if (!q.exec(s))
            return s + QStringLiteral(": ") + q.lastError().text();
    QString error;
    // Step i leads from layout kBaseSchemaVersion + i to the next. With a base of 3 and statement
    // logging in layout 10, the loop takes layouts 3 to 8 through steps 0 to 5 and ends at 9. The
    // first error stops it.
    for (int layout = kBaseSchemaVersion; layout < layoutLoggingRowsPerStatement() - 1 && error.isEmpty(); ++layout)
        runUpgradeStep(static_cast<std::size_t>(layout - kBaseSchemaVersion), q, c.engine(), &error);
    if (error.isEmpty() && !c.engine().listTriggersAsMade(q, &error))
        return error;
    // Stamped one below the layout under test, so a later openStore still has that step to take.
    if (error.isEmpty() && !q.exec(QStringLiteral("UPDATE %1 SET %2 = %3")
                                        .arg(quoted(kVersionTable), quoted(kVersionColumn))
                                        .arg(layoutLoggingRowsPerStatement() - 1)))
        error = q.lastError().text();
    if (error.isEmpty() && !q.exec(QStringLiteral("COMMIT")))
        error = q.lastError().text();
    return error;
}

// What the entries after entry `after` say, numbered from 1 on.
QStringList entriesAfter(const QSqlDatabase& db, qint64 after) {
    // Entry numbers are given relative to after, so stores with different pasts can be compared:
    // after entry 7, entry 9 reads as 2. A failed query gives its error text as the only entry,
    // which then shows up in the failed comparison.
    QSqlQuery q(db);
    QStringList out;
    if (!q.exec(QStringLiteral("SELECT \"ENTRY_ID\" - %1, \"OS_USER\", \"DB_USER\", \"SOURCE\", \"TABLE_NAME\", "
                               "\"EMPLOYEE\", \"ROW_KEY\", \"FIELD\", \"ACTION\", \"OLD_VALUE\", \"NEW_VALUE\" "
                               "FROM \"SALARY_CHANGE_LOG\" WHERE \"ENTRY_ID\" > %1 ORDER BY \"ENTRY_ID\"")
                    .arg(after)))
        return {q.lastError().text()};
    while (q.next()) {
        // NULL is written out as a word so that it differs from an empty value. The order of the
        // columns matters: logOfStatements sorts by the fifth.
        QStringList values;
        for (int i = 0; i < 11; ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << values.join(u'|');
    }
    return out;
}

qint64 lastId(const QSqlDatabase& db) {
    // An empty log gives 0, so its first entry counts as after it; -1 means that the query failed.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT coalesce(max(\"ENTRY_ID\"), 0) FROM \"SALARY_CHANGE_LOG\"")) && q.next()
               ? q.value(0).toLongLong()
               : -1;
}

// Each statement in a write transaction of its own, as a program of the office's
// would write it, and the entries it logged; the entries of a statement that cascades
// grouped by table, the order the detail tables' rows keep within each.
QList<QStringList> logOfStatements(const QSqlDatabase& db, const QList<std::pair<QString, bool>>& statements) {
    QList<QStringList> logged;
    for (const auto& [statement, cascades] : statements) {
        // Read before the transaction starts, which is enough because nothing else writes to this
        // store during the test.
        const qint64 before = lastId(db);
        QSqlQuery q(db);
        // The true in set_config limits a setting to the current transaction, so both are made
        // after BEGIN and again for each statement. They end up in the OS_USER and SOURCE of the
        // entries.
        for (const QString& sql :
             {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE \"SALARY_CHANGE_LOG_ORDER\" IN EXCLUSIVE MODE"),
              QStringLiteral("SELECT set_config('salary.os_user', 'tester', true), "
                             "set_config('salary.source', 'shell', true)"),
              statement, QStringLiteral("COMMIT")})
            if (!q.exec(sql))
                return {{sql + QStringLiteral(": ") + q.lastError().text()}};
        QStringList entries = entriesAfter(db, before);
        if (cascades)
            std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
                // Sections count from 0: the entry number, OS_USER, DB_USER and SOURCE come before
                // TABLE_NAME.
                return a.section(u'|', 4, 4) < b.section(u'|', 4, 4);
            });
        logged << entries;
    }
    return logged;
}

class StatementLogTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void aStatementLogsItsRowsAsTheRowTriggersDid();
};

// The old layout supplies the expected result: the statements run there first, then on an upgraded
// store and on a new one, and each statement's entries are compared as text.
void StatementLogTest::aStatementLogsItsRowsAsTheRowTriggersDid() {
    if (backend() != Backend::Postgres)
        QSKIP("SQLite logs by row triggers");
    // The flag marks a statement that cascades. The statements build on each other, so their order
    // counts. The history rows get ROW_IDs 101 to 106, the even ones for ROE, RAY and the odd ones
    // for DOE, JANE, which lets the later DELETE name its rows.
    const QList<std::pair<QString, bool>> statements{
        {QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\", \"POSITION\", \"TotalPay\") VALUES "
                        "('ROE, RAY', 'Clerk', 1234.5), ('AX, AL', NULL, NULL), ('DOE, JANE', 'Analyst', 2.5)"),
         false},
        {QStringLiteral("INSERT INTO \"SALPERS\" (\"NAME\", \"SSN\", \"DOB\") VALUES "
                        "('ROE, RAY', '000-00-0001', '1960-01-01'), ('DOE, JANE', '000-00-0002', NULL)"),
         false},
        {QStringLiteral("INSERT INTO \"SALHIST\" (\"ROW_ID\", \"NAME\", \"Date_History\", \"PerDay\", \"Total_Paid\") "
                        "SELECT 100 + g, CASE WHEN g % 2 = 0 THEN 'ROE, RAY' ELSE 'DOE, JANE' END, "
                        "date '2024-01-01' + g, 100.25 * g, 7 FROM generate_series(1, 6) g"),
         false},
        {QStringLiteral("UPDATE \"SALHIST\" SET \"PerDay\" = \"PerDay\" + 1, \"Remarks\" = 'raised' "
                        "WHERE \"NAME\" = 'ROE, RAY'"),
         false},
        {QStringLiteral("DELETE FROM \"SALHIST\" WHERE \"ROW_ID\" IN (101, 104, 105)"), false},
        {QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\") SELECT 'X' WHERE false"), false},
        {QStringLiteral("DELETE FROM \"SALARY\" WHERE \"NAME\" IN ('ROE, RAY', 'AX, AL')"), true},
    };

    // The statements do not run on the second store before its upgrade, so its log starts from the
    // same point as the first one's.
    const QString before = newLocation(), upgraded = newLocation();
    QList<QStringList> byRows;
    {
        // Both raw connections close at the end of this block, before openStore upgrades the
        // second store.
        const RawConnection old(before), toUpgrade(upgraded);
        const QString made = makeStoreOfRowTriggers(old);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString madeToo = makeStoreOfRowTriggers(toUpgrade);
        QVERIFY2(madeToo.isEmpty(), qPrintable(madeToo));
        byRows = logOfStatements(old.database(), statements);
    }
    // Comes before the indexing below: after a failed statement the list holds a single error
    // entry.
    QCOMPARE(byRows.size(), statements.size());
    QCOMPARE(byRows[0].size(), 3);
    QCOMPARE(byRows[2].size(), 6);
    QCOMPARE(byRows[3].size(), 6);  // three rows, two fields each
    // A statement trigger fires even when no row is touched, and must then log nothing.
    QCOMPARE(byRows[5].size(), 0);
    // Two employees, the one SALPERS row of ROE, RAY and his two history rows: of 102, 104 and
    // 106, the DELETE before took 104.
    QCOMPARE(byRows[6].size(), 2 + 1 + 2);

    for (const QString& location : {upgraded, newLocation()}) {
        auto store = openStore(location);
        QVERIFY(store);
        QCOMPARE(store->stamp().layout, currentSchemaVersion());
        const QList<QStringList> byStatements = logOfStatements(store->database(), statements);
        // value(i) gives an empty list past the end, so a run that stopped early fails the
        // comparison and does not read out of range.
        for (qsizetype i = 0; i < statements.size(); ++i)
            QCOMPARE(byStatements.value(i), byRows[i]);
        QString error;
        // No result means that the check could not run, an empty one that every digest agrees. The
        // two are tested apart.
        const auto mismatches = checkValueDigests(store->database(), store->engine(), &error);
        QVERIFY2(mismatches, qPrintable(error));
        QVERIFY(mismatches->empty());
        // Sealing comes before the chain is checked, since the check below expects no unsealed
        // entry to be left.
        QVERIFY2(sealBacklog(store->database(), store->engine(), &error), qPrintable(error));
        const auto chain = checkChain(store->database(), {}, &error);
        QVERIFY2(chain, qPrintable(error));
        QVERIFY(chain->intact());
        QCOMPARE(chain->unsealed, qint64{0});
    }
}

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    // Runs the class once for each backend; the SQLite run skips its one test.
    return runOnEachBackend<StatementLogTest>(argc, argv);
}

#include "test_statement_log.moc"
