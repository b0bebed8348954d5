// A store of the layout before the change log, upgraded in place on both backends:
// every row stays, and from then on changes are logged. A store of a newer layout
// is left alone.
#include "test_stores.h"

#include "support/raw_connection.h"

#include "model/change_entries.h"
#include "model/change_log_sql.h"
#include "model/engine.h"
#include "model/schema_sql.h"
#include "model/sql_names.h"
#include "model/upgrade_steps.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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

// The layout a store has before the step that brings the change log.
int layoutBeforeTheLog() {
    // The step at index i takes a store from layout kBaseSchemaVersion + i to the next, so the
    // index of the first step that names the change log gives the layout just before it. If that
    // step sat at index 2, the result would be the base version plus 2.
    const auto steps = upgradeSteps();
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (QString::fromLatin1(steps[i].purpose).contains(QLatin1String("change log")))
            return kBaseSchemaVersion + static_cast<int>(i);
    // The search goes by the wording of each step's purpose, so a step reworded without "change
    // log" is no longer found and ends here.
    return -1;
}
// Computed during static initialization, so upgradeSteps() runs before main has made an
// application object.
const int kLayoutBeforeTheLog = layoutBeforeTheLog();

// The order here is the order of the lines rowsIn() returns. The change log's own table is left
// out, so entries written by an upgrade don't count as rows in the comparisons.
const QStringList kTables{QStringLiteral("SALARY"), QStringLiteral("SALPERS"), QStringLiteral("SALHIST"),
                          QStringLiteral("SALARY_ACCESS"), QStringLiteral("SALARY_COUNT"),
                          QStringLiteral("SALARY_SCHEMA_VERSION")};

using salary::testing::RawConnection;

// Empty when every statement ran, else what failed.
QString run(const RawConnection& db, const QStringList& statements) {
    // Statements run in order and stop at the first failure; there is no transaction here, so the
    // earlier ones are not undone.
    QSqlQuery q(db.database());
    for (const QString& sql : statements)
        if (!q.exec(sql))
            return QStringLiteral("%1: %2").arg(sql, q.lastError().text());
    return {};
}
// Each table's columns, quoted and joined, for rows of these columns only.
QHash<QString, QString> columnsIn(const RawConnection& db) {
    QHash<QString, QString> out;
    QSqlQuery q(db.database());
    for (const QString& t : kTables) {
        // The condition matches no row, but the result still describes its columns. A table that
        // can't be read gets no entry, and rowsIn() then falls back to all its columns.
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" WHERE 1 = 0").arg(t)))
            continue;
        QStringList names;
        // The quotes keep mixed-case names such as TotalPay intact; PostgreSQL would fold them to
        // lower case without.
        for (int i = 0; i < q.record().count(); ++i)
            names << QLatin1Char('"') + q.record().fieldName(i) + QLatin1Char('"');
        out.insert(t, names.join(u','));
    }
    return out;
}
QStringList rowsIn(const RawConnection& db, const QHash<QString, QString>& columnsOf = {}) {
    QStringList out;
    QSqlQuery q(db.database());
    for (const QString& t : kTables) {
        const QString columns = columnsOf.value(t, QStringLiteral("*"));
        // Sorts by the first column selected, so a caller that names the columns also picks the
        // sort key. A failed query adds its error text as a line, which makes a comparison fail
        // with the reason in it.
        if (!q.exec(QStringLiteral("SELECT %2 FROM \"%1\" ORDER BY 1").arg(t, columns)))
            out << q.lastError().text();
        while (q.next()) {
            QStringList values{t};
            // NULL is spelled out, since toString() would turn it into the same empty text as an
            // empty string.
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << values.join(u'|');
        }
    }
    return out;
}
bool hasTable(const RawConnection& db, const char* name) {
    QSqlQuery q(db.database());
    // The engine supplies the query because each backend lists its tables in its own way; one row
    // back means the table exists.
    q.prepare(db.engine().tableExistsSql());
    q.addBindValue(QString::fromLatin1(name));
    return q.exec() && q.next();
}

// The store as the program before the change log made it, with rows in every table.
QString makeStoreBeforeTheLog(const RawConnection& db, int stampedLayout) {
    // The store is built as a real one would be: the base tables, a version row, the upgrade steps
    // up to the log's, and then the data.
    QStringList sql = createBaseSchemaSql(db.engine());
    sql << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(quoted(kVersionTable), quoted(kVersionColumn))
               .arg(kBaseSchemaVersion);
    if (QString failed = run(db, sql); !failed.isEmpty())
        return failed;
    QSqlQuery q(db.database());
    QString error;
    // The first pass has layout equal to the base version and so runs step 0; the last runs the
    // step just before the one that adds the log.
    for (int layout = kBaseSchemaVersion; layout < kLayoutBeforeTheLog && error.isEmpty(); ++layout)
        runUpgradeStep(static_cast<std::size_t>(layout - kBaseSchemaVersion), q, db.engine(), &error);
    if (!error.isEmpty())
        return error;
    // The stamp is written last and needn't match the tables, which lets a test claim a newer
    // layout. No statement writes SALARY_COUNT, yet the tests expect a 2 there: the schema itself
    // keeps the count. The NULLs are there to be carried through the upgrade too.
    return run(db, 
        {QStringLiteral("UPDATE \"SALARY_SCHEMA_VERSION\" SET \"VERSION\" = %1, \"CREATED_BY\" = '0.1.0'")
             .arg(stampedLayout),
         QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\", \"POSITION\", \"TotalPay\", \"WorkYearCalc\") "
                        "VALUES ('ROE, RAY', 'Clerk', 1234.56, 0.25), ('AX, AL', NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO \"SALPERS\" (\"NAME\", \"SSN\", \"DOB\") VALUES ('ROE, RAY', '000-00-0001', "
                        "'1960-01-01')"),
         QStringLiteral("INSERT INTO \"SALHIST\" (\"NAME\", \"Date_History\", \"PerDay\") "
                        "VALUES ('ROE, RAY', '2024-10-01', 150.5), ('ROE, RAY', NULL, 151)"),
         QStringLiteral("INSERT INTO \"SALARY_ACCESS\" VALUES ('clerk')")});
}

QByteArray digest(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

class ChangeLogUpgradeTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void upgradeKeepsEveryRowAndLogsFromThenOn();
    void storeOfANewerLayoutIsRefusedUntouched();
};

void ChangeLogUpgradeTest::upgradeKeepsEveryRowAndLogsFromThenOn() {
    QVERIFY(currentSchemaVersion() > kLayoutBeforeTheLog);
    const QString location = newLocation();
    QStringList before;
    QHash<QString, QString> columnsBefore;
    {
        // The block closes this connection before the store opens the same location.
        const RawConnection db(location);
        const QString made = makeStoreBeforeTheLog(db, kLayoutBeforeTheLog);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        before = rowsIn(db);
        columnsBefore = columnsIn(db);
    }
    // In the order of kTables: two employees, one personal row, two history rows, one access row,
    // the counter and the version stamp.
    QCOMPARE(before.size(), 2 + 1 + 2 + 1 + 1 + 1);
    {
        // Opening is what upgrades the store; nothing else in the test asks for it.
        auto store = openStore(location);
        QVERIFY(store);
        QCOMPARE(store->stamp().layout, currentSchemaVersion());
        QCOMPARE(store->employeeCount(), 2);
        QString error;
        // From 0 to the largest number, so the whole log is read.
        auto entries = readChangesAfter(store->database(), 0, std::numeric_limits<qint64>::max(), &error);
        QVERIFY2(entries, qPrintable(error));
        // The upgrade changes no row; it notes each table's digest, which later
        // entries carry forward.
        QCOMPARE(entries->size(), std::size_t{3});
        for (const ChangeEntry& e : *entries)
            QCOMPARE(e.text(ChangeEntry::Action), QStringLiteral("digest"));
        const Record employee = *store->employeeNamed(QStringLiteral("AX, AL"));
        Record after = employee;
        after.setValue(QStringLiteral("POSITION"), QStringLiteral("Analyst"));
        // One field differs between the two records, so the log grows by one entry, from 3 to 4,
        // and the newest comes last.
        QVERIFY(store->apply({updated(employee, after)}).ok());
        entries = readChangesAfter(store->database(), 0, std::numeric_limits<qint64>::max(), &error);
        QCOMPARE(entries->size(), std::size_t{4});
        QCOMPARE(entries->back().text(ChangeEntry::NewValue), QStringLiteral("Analyst"));
    }
    const RawConnection db(location);
    const QStringList after = rowsIn(db);
    // Every row as it was, in the columns it had, but the one changed since, the
    // version's stamp and the counter row, which gains the name order's version.
    const QRegularExpression changed(
        QStringLiteral("^(SALARY\\|AX, AL\\||SALARY_SCHEMA_VERSION\\||SALARY_COUNT\\|)"));
    // Takes its list by value, so the caller's list keeps its rows. Of the employees, "SALARY|AX,
    // AL|..." is dropped and "SALARY|ROE, RAY|..." stays.
    const auto kept = [&](QStringList rows) {
        rows.removeIf([&](const QString& r) { return changed.match(r).hasMatch(); });
        return rows;
    };
    // Reading only the old columns matters here: a column added by the upgrade would lengthen each
    // line of its table and no line would match.
    QCOMPARE(kept(rowsIn(db, columnsBefore)), kept(before));
    // An employee's row gains what its results were computed from: nothing yet.
    const QStringList basis =
        rowsIn(db, {{QStringLiteral("SALARY"), QStringLiteral("\"NAME\", \"RESULTS_VERSION\", \"RESULTS_FOR\"")}})
            .filter(QRegularExpression(QStringLiteral("^SALARY\\|")));
    QCOMPARE(basis, (QStringList{QStringLiteral("SALARY|AX, AL|<null>|<null>"), QStringLiteral("SALARY|ROE, RAY|<null>|<null>")}));
    // Two employees before and after; the added column starts at 0.
    QVERIFY(before.contains(QStringLiteral("SALARY_COUNT|2")));
    QVERIFY(after.contains(QStringLiteral("SALARY_COUNT|2|0")));
    QCOMPARE(after.size(), before.size());
    // The layout in the stamp moves up, while the creator stays 0.1.0.
    QVERIFY(after.filter(QStringLiteral("SALARY_SCHEMA_VERSION|%1|0.1.0").arg(currentSchemaVersion())).size() == 1);
}

void ChangeLogUpgradeTest::storeOfANewerLayoutIsRefusedUntouched() {
    const QString location = newLocation();
    QStringList before;
    {
        const RawConnection db(location);
        // Only the stamp is ahead. The tables still lack the log, so an open that ignored the
        // stamp and ran the steps would show in the checks below.
        const QString made = makeStoreBeforeTheLog(db, currentSchemaVersion() + 1);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        before = rowsIn(db);
    }
    // Only the SQLite location is a file that can be hashed; on the other backend the rows and the
    // missing log table are the evidence.
    const bool sqlite = backend() == Backend::Sqlite;
    const QByteArray file = sqlite ? digest(location) : QByteArray();
    QString error;
    // Opened directly, for the error text that the next line checks.
    QVERIFY(!Store::open(location, &error));
    QVERIFY2(error.contains(QLatin1String("newer program")), qPrintable(error));
    const RawConnection db(location);
    QCOMPARE(rowsIn(db), before);
    QVERIFY(!hasTable(db, kChangeLogTable));
    // Switching to WAL rewrites bytes in the file's header, so the digest would differ even with
    // every row the same.
    if (sqlite)
        QCOMPARE(digest(location), file);  // not even switched to WAL
}

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    return runOnEachBackend<ChangeLogUpgradeTest>(argc, argv);
}

#include "test_change_log_upgrade.moc"
