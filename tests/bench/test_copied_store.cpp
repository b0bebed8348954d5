// The server's bulk copy of the generated office gives the store that the program's
// own fill gives: the same rows with every column, and the same employee count.
#include "bench_stores.h"
#include "copied_store.h"
#include "generated_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

using namespace salary;

// A fixed day, handed to both ways of filling, keeps the generated rows from depending on the day
// the test runs.
const QDate kToday(1998, 3, 16);
constexpr int kEmployees = 300;

// Each row as one line of its values, a blank apart from empty text.
QStringList rowsOf(model::Store& store, const QString& sql) {
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    // A failed query ends the whole run, because a test macro in this helper could not stop the
    // slot that called it.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // Blank and empty text must stay distinct: the values A, blank and empty text give
        // "A|<blank>|".
        for (int c = 0; c < q.record().count(); ++c)
            values << (q.isNull(c) ? QStringLiteral("<blank>") : q.value(c).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

class CopiedStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString url = qEnvironmentVariable("SALARY_TEST_PG");
        // A skip in initTestCase skips the whole class, so the other slots can rely on stores_
        // being set.
        if (url.isEmpty())
            QSKIP("SALARY_TEST_PG names no PostgreSQL database (postgresql://user@host:port/db)");
        qputenv("SALARY_BENCH_PG", url.toUtf8());
        stores_ = std::make_unique<bench::BenchStores>();
    }

    void theCopyHoldsWhatTheProgramsFillStores_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rows");
        QTest::newRow("employees") << "SELECT * FROM \"SALARY\" ORDER BY \"NAME\"" << kEmployees;
        QTest::newRow("personal data") << "SELECT * FROM \"SALPERS\" ORDER BY \"NAME\"" << kEmployees;
        // The ordering by ROW_ID makes the two lists comparable by position; without it the server
        // may return rows in any order.
        QTest::newRow("history") << "SELECT * FROM \"SALHIST\" ORDER BY \"ROW_ID\"" << kEmployees * bench::kHistoryRows;
        QTest::newRow("employee count") << "SELECT * FROM \"SALARY_COUNT\"" << 1;
    }

    void theCopyHoldsWhatTheProgramsFillStores() {
        QFETCH(QString, query);
        QFETCH(int, rows);
        const QStringList byTheProgram = rowsOf(filled(), query);
        const QStringList byTheServer = rowsOf(copied(), query);
        QCOMPARE(byTheProgram.size(), rows);
        // Rows are compared before the sizes, so a failure shows the first row that differs.
        // value(i) gives empty text past the end, so a short copy fails here without reading out
        // of range; the size check below then catches surplus rows.
        for (qsizetype i = 0; i < byTheProgram.size(); ++i)
            QCOMPARE(byTheServer.value(i), byTheProgram[i]);
        QCOMPARE(byTheServer.size(), byTheProgram.size());
    }

    void theProgramCountsTheCopiedEmployees() { QCOMPARE(copied().employeeCount(), kEmployees); }

private:
    // Filled on first use and kept for later data rows, so the slots must only read from it.
    model::Store& filled() {
        if (!filled_) {
            filled_ = stores_->fresh();
            const auto loaded = bench::fillGeneratedStore(*filled_, kEmployees, kToday);
            if (!loaded.ok())
                qFatal("%s", qPrintable(loaded.message));
        }
        return *filled_;
    }
    model::Store& copied() {
        if (!copied_) {
            QString location;
            copied_ = stores_->fresh(&location);
            bench::copyGeneratedStore(*copied_, location, kEmployees, kToday);
        }
        return *copied_;
    }

    std::unique_ptr<bench::BenchStores> stores_;
    // Declared after stores_, so both stores are destroyed before the object that handed them out.
    std::unique_ptr<model::Store> filled_, copied_;
};

QTEST_GUILESS_MAIN(CopiedStoreTest)
#include "test_copied_store.moc"
