// The views a PostgreSQL store keeps for analysts, read as an analyst reads them: by
// psql, as a login with no right of the store.
#include "test_stores.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

using namespace salary::model;
using namespace salary::model::testing;

// Each test gets a new store with one employee, Baker, who has one personal row and one history
// row. Data and rights are changed over the store's own connection, while the views are read
// through psql under another login, so the server's rights for that login decide what is seen.
class AnalystViewsTest : public StoreTestCase {
    Q_OBJECT
public:
    AnalystViewsTest() : StoreTestCase(Backend::Postgres) {}

private:
    struct Psql {
        int exitCode;
        QString out, err;
    };
    QString location_;
    std::unique_ptr<Store> store_;
    // Kept as a member because the log test needs the record as it was inserted to build its
    // change. No phone is set, which gives the tests a blank personal value.
    const Record personal_ = row(TableId::Salpers, "Baker", {{"SSN", "123-45-6789"}, {"DOB", QDate(1970, 1, 2)},
                                                              {"EOD", QDate(1999, 3, 4)}, {"CITY", "Reno"}});

    // One statement through psql as that login, its rows as lines of |-separated values.
    Psql psqlAs(const QString& user, const QString& sql) const {
        QProcess p;
        // With -X no startup file of the user can alter the output, and -At prints bare values
        // without headings or padding. An SQL error ends in a nonzero exit code, which the write
        // test relies on.
        p.start(QStandardPaths::findExecutable(QStringLiteral("psql")),
                {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("-d"), locationAs(location_, user), QStringLiteral("-c"), sql});
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Returns the output alone; a test that needs the exit code or the error text calls psqlAs
    // itself.
    QString analyst(const QString& sql) const {
        const Psql r = psqlAs(QStringLiteral("analyst_ann"), sql);
        if (r.exitCode != 0)
            qWarning().noquote() << r.err;
        return r.out;
    }
    // Runs SQL on the store's connection without going through apply, so a test can set raw values
    // such as 1e20 or NaN and change the rights on a table.
    bool asOwner(const QString& sql) const {
        QSqlQuery q(store_->database());
        if (q.exec(sql))
            return true;
        qWarning().noquote() << q.lastError().text();
        return false;
    }

private slots:
    void init() {
        // A skip in init applies to the test about to run, so without psql the tests are reported
        // as skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty())
            QSKIP("no psql");
        // The login must exist on the server before psql can connect as it.
        ensureDatabaseUser(QStringLiteral("analyst_ann"));
        location_ = newLocation();
        store_ = openStore(location_);
        QVERIFY(store_);
        QVERIFY(store_->apply({inserted(row(TableId::Salary, "Baker")),
                               inserted(personal_),
                               inserted(row(TableId::Salhist, "Baker", {{"Date_History", QDate(2026, 10, 1)}, {"PerDay", 250.5}}))})
                    .ok());
    }
    // Also runs after a failed test, so the store is closed before the next init opens another.
    void cleanup() { store_.reset(); }

    // The cents the program reads from the stored double, at the half cent, around
    // 2^45 dollars and at the top of the computed range; blank, not an error, for a
    // value no field takes.
    void amountsAreTheProgramsCents_data() {
        // The stored value is put into the UPDATE as SQL text, which is why NaN brings its own
        // quotes. An empty shown value stands for NULL, which psql prints as nothing.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents") << "12345.67" << "12345.67";
        // The nearest double to 1.005 lies slightly below it, at about 1.00499999999999990, so
        // rounding the exact binary value would give 1.00.
        QTest::newRow("half cent up") << "1.005" << "1.01";
        // 0.125 is exact in binary and therefore a true half cent. It must round away from zero,
        // to 0.13 and in the next row to -0.13, where rounding to even would give 0.12.
        QTest::newRow("binary half cent") << "0.125" << "0.13";
        QTest::newRow("negative half cent") << "-0.125" << "-0.13";
        // Between 2^44 and 2^45 neighbouring doubles are 2^-8 apart, about 0.004, so single cents
        // can still be told apart here.
        QTest::newRow("top of the range") << "34999999999999.99" << "34999999999999.99";
        QTest::newRow("negative top") << "-34999999999999.99" << "-34999999999999.99";
        // Two cents above the top of the range, and already blank.
        QTest::newRow("just beyond the range") << "35000000000000.01" << "";
        QTest::newRow("beyond any field") << "1e20" << "";
        QTest::newRow("not a number") << "'NaN'" << "";
    }
    void amountsAreTheProgramsCents() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // No WHERE clause is needed, as each table holds only Baker's one row; for the same reason
        // each view returns a single line.
        QVERIFY(asOwner(QStringLiteral("UPDATE \"SALARY\" SET \"TotalPay\" = %1").arg(stored)));
        QVERIFY(asOwner(QStringLiteral("UPDATE \"SALHIST\" SET \"Total_Paid\" = %1").arg(stored)));
        QCOMPARE(analyst(QStringLiteral("SELECT total_pay FROM employee")), shown);
        QCOMPARE(analyst(QStringLiteral("SELECT total_paid FROM salary_history")), shown);
    }

    void typesAndCommentsForAnalysts() {
        // Checks five columns of different types. The ORDER BY inside string_agg fixes their
        // order, which the server would otherwise be free to choose.
        QCOMPARE(analyst(QStringLiteral(
                     "SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' ORDER BY attnum) "
                     "FROM pg_attribute WHERE attrelid = 'salary_history'::regclass AND attnum IN (1, 2, 3, 6, 9)")),
                 QStringLiteral("row_id bigint, name character varying(24), date_history date, per_day numeric(16,2), "
                                "pd_number character varying(10)"));
        QCOMPARE(analyst(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                        "WHERE attrelid = 'employee'::regclass AND attname = 'career_ladder'")),
                 QStringLiteral("boolean"));
        // Column 6 is per_day; its comment must give the field's name in the table, PerDay, and
        // its unit.
        QCOMPARE(analyst(QStringLiteral("SELECT col_description('salary_history'::regclass, 6)")),
                 QStringLiteral("PerDay; US dollars per day"));
        // Entered as 250.5; the two decimals come from the column type numeric(16,2).
        QCOMPARE(analyst(QStringLiteral("SELECT per_day, date_history FROM salary_history")),
                 QStringLiteral("250.50|2026-10-01"));
        // Nothing of the store without its comment.
        QCOMPARE(analyst(QStringLiteral(
                     "SELECT string_agg(CASE WHEN obj_description(c.oid, 'pg_class') IS NULL THEN c.relname "
                     "ELSE c.relname || '.' || a.attname END, ', ') FROM pg_class c "
                     "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                     "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v') "
                     "AND (obj_description(c.oid, 'pg_class') IS NULL OR col_description(c.oid, a.attnum) IS NULL)")),
                 QString());
    }

    // Whoever may read a personal column reads it in the view; any other user reads
    // ****, a blank stays blank, and the other columns are the same for both.
    void personalValuesForWhoMayReadThem() {
        const QString personal = QStringLiteral("SELECT name, ssn, dob, eod, city, phone FROM personal_data");
        // The line ends in | because phone comes last and is blank. It must stay blank after the
        // revoke too, not turn into ****.
        QCOMPARE(analyst(personal), QStringLiteral("Baker|123-45-6789|1970-01-02|1999-03-04|Reno|"));
        // The right to the whole table has to go first: a grant on single columns only adds to it
        // and would restrict nothing while it stands.
        QVERIFY(asOwner(QStringLiteral("REVOKE SELECT ON \"SALPERS\" FROM PUBLIC")));
        QVERIFY(asOwner(QStringLiteral("GRANT SELECT (\"NAME\", \"EOD\") ON \"SALPERS\" TO PUBLIC")));
        QCOMPARE(analyst(personal), QStringLiteral("Baker|****|****|1999-03-04|****|"));
        // The usual superuser is not held back by the revoke, so it still reads every value.
        QCOMPARE(psqlAs(QStringLiteral("postgres"), personal).out,
                 QStringLiteral("Baker|123-45-6789|1970-01-02|1999-03-04|Reno|"));
    }

    // The log whole only for a user who may read the log itself; no view takes a write.
    void theLogMaskedAndNothingWritten() {
        const QString ssn = QStringLiteral("SELECT new_value FROM change_log WHERE field = 'SSN'");
        // A copy is changed, so personal_ still holds the old SSN for updated().
        Record changed = personal_;
        changed.setValue(QStringLiteral("SSN"), QStringLiteral("987-65-4321"));
        QVERIFY(store_->apply({updated(personal_, changed)}).ok());
        QCOMPARE(analyst(ssn), QStringLiteral("987-65-4321"));  // every user reads them until restricted
        QString error;
        bool restricted = false;
        QVERIFY2(store_->changePersonalReaders(PersonalChange::Restrict, {}, &restricted, &error), qPrintable(error));
        QCOMPARE(analyst(ssn), QStringLiteral("****"));
        QCOMPARE(psqlAs(QStringLiteral("postgres"), ssn).out, QStringLiteral("987-65-4321"));
        // All entries are minutes old at most, so the counts agree only if changed_at can be
        // compared with now(). A time stored an hour or more too early would drop out of the first
        // count.
        QCOMPARE(analyst(QStringLiteral("SELECT count(*) FROM change_log WHERE changed_at > now() - interval '1 hour'")),
                 analyst(QStringLiteral("SELECT count(*) FROM change_log")));
        // Tries one kind of write on each of three views. The text "permission denied" shows that
        // the right is missing, not merely that the view cannot take the statement.
        for (const char* write : {"UPDATE employee SET pay_grade = '09'", "DELETE FROM salary_history",
                                  "INSERT INTO personal_data (name) VALUES ('Cole')"}) {
            const Psql r = psqlAs(QStringLiteral("analyst_ann"), QLatin1String(write));
            // The statement itself is the failure message, so the test log shows which write got
            // through.
            QVERIFY2(r.exitCode != 0 && r.err.contains(QStringLiteral("permission denied")), write);
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AnalystViewsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_analyst_views.moc"
