// Store::applyResults, the batch path: every employee read once, page by page, in NAME
// order with its details, and the results stored in one transaction or not at all.
// On SQLite, and on PostgreSQL when SALARY_TEST_PG names a database.

#include "test_stores.h"

#include <QCoreApplication>
#include <QDate>
#include <QTest>

namespace salary::model::testing {
namespace {

// The fields to read for the employee, the personal data and the history, then the result fields
// of the employee and of each history row. Values travel in the order of these names: h.at(1)
// below is PerDay, and the first employee result is TotalPay.
const BatchFields kFields{{"Net_Pay1"}, {"EOD"}, {"Date_History", "PerDay"}, {"TotalPay", "WorkYear"}, {"Total_Paid"}};

class StoreResultsTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void readsEveryEmployeeOnceWithItsDetails() {
        auto store = freshStore();
        QVERIFY(store);
        // More employees than a page holds; lower case sorts after upper case.
        std::vector<Record> rows;
        QStringList names;
        // The names run from E0000 to E1202, padded to four digits so that text order is number
        // order. Net_Pay1 holds the number itself, which is why E0499 must come back with 499.
        for (int i = 0; i < 1203; ++i) {
            const QString name = QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0'));
            names << name;
            rows.push_back(row(TableId::Salary, name, {{"Net_Pay1", i}}));
        }
        // Expected last because "a" has a higher character code than "E"; an order that ignores
        // case would put it first.
        names << QStringLiteral("abbot");
        rows.push_back(row(TableId::Salary, QStringLiteral("abbot")));
        rows.push_back(row(TableId::Salpers, QStringLiteral("E0500"), {{"EOD", QDate(1990, 6, 15)}}));
        // Entered out of date order, with undated rows in between, so that neither the order of
        // entry nor a plain sort by rate gives the expected result.
        for (const auto& [date, perDay] : {std::pair{QDate(1998, 1, 11), 120.0}, {QDate(), 5.0}, {QDate(1997, 6, 2), 110.0},
                                          {QDate(), 6.0}})
            rows.push_back(row(TableId::Salhist, QStringLiteral("E0499"),
                               {{"Date_History", date.isValid() ? QVariant(date) : QVariant()}, {"PerDay", perDay}}));
        QVERIFY(store->load(rows, false).ok());

        QStringList seen;
        // Copies are kept so that the rows can be checked after the batch has ended.
        std::optional<EmployeeRows> withHistory, withPersonal;
        const WriteResult w = store->applyResults(kFields, [&](const EmployeeRows& e) {
            seen << e.name;
            if (e.name == QLatin1String("E0499"))
                withHistory = e;
            if (e.name == QLatin1String("E0500"))
                withPersonal = e;
            // Empty result lists must be accepted as well; this pass is only about reading.
            return EmployeeResults{{}, {}};
        });
        QVERIFY2(w.ok(), qPrintable(w.message));
        // Equal lists show that no employee was skipped or repeated where one page ends and the
        // next begins.
        QCOMPARE(seen, names);
        QVERIFY(withHistory && withPersonal);
        QCOMPARE(withPersonal->personal, QVariantList({QDate(1990, 6, 15)}));
        // E0499 has no personal row, yet the list is as long as the fields asked for, with a null
        // in it.
        QCOMPARE(withHistory->personal, QVariantList({QVariant()}));
        QCOMPARE(withHistory->salary, QVariantList({499.0}));
        // As historyOf gives them: by date, rows without a date last in the order entered.
        QList<QVariant> perDays;
        for (const QVariantList& h : withHistory->history)
            perDays << h.at(1);
        // 110 is from 1997 and 120 from 1998; 5 and 6 have no date and keep the order they were
        // entered in.
        QCOMPARE(perDays, QVariantList({110.0, 120.0, 5.0, 6.0}));
        std::vector<qint64> ids;
        for (const Record& h : store->historyOf(QStringLiteral("E0499")))
            ids.push_back(h.rowId);
        // The ids must run parallel to the history rows.
        QCOMPARE(withHistory->historyRowIds, ids);

        // The same order when the batch does not read the dates.
        BatchFields ratesOnly = kFields;
        // PerDay is now the only history field, so it moves from index 1 to index 0, while the
        // order still has to follow the dates that are not read.
        ratesOnly.salhist = QStringList{QStringLiteral("PerDay")};
        QList<QVariant> rates;
        QVERIFY(store->applyResults(ratesOnly, [&](const EmployeeRows& e) {
                    if (e.name == QLatin1String("E0499"))
                        for (const QVariantList& h : e.history)
                            rates << h.at(0);
                    return EmployeeResults{};
                }).ok());
        QCOMPARE(rates, perDays);
    }

    void writesResultsAndKeepsWhatIsNotComputed() {
        auto store = freshStore();
        QVERIFY(store);
        // The employee starts with results already stored: TotalPay 1 and WorkYear 2, and a
        // Total_Paid of 7 in the undated history row.
        QVERIFY(store->load({row(TableId::Salary, QStringLiteral("A"), {{"TotalPay", 1.0}, {"WorkYear", 2.0}}),
                             row(TableId::Salhist, QStringLiteral("A"), {{"Date_History", QDate(1997, 6, 2)}}),
                             row(TableId::Salhist, QStringLiteral("A"), {{"Total_Paid", 7.0}})},
                            false)
                    .ok());
        const WriteResult w = store->applyResults(kFields, [](const EmployeeRows&) {
            // A null result means not computed and must leave the stored value alone: TotalPay
            // becomes 13090 while WorkYear stays 2. The second part has one list per history row
            // in reading order, so the dated row gets 22660 and the undated one keeps 7.
            return EmployeeResults{{13090.0, QVariant()}, {{22660.0}, {QVariant()}}};
        });
        QVERIFY2(w.ok(), qPrintable(w.message));
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("A")), "TotalPay").toDouble(), 13090.0);
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("A")), "WorkYear").toDouble(), 2.0);
        const auto history = store->historyOf(QStringLiteral("A"));
        QCOMPARE(history.at(0).value("Total_Paid").toDouble(), 22660.0);
        QCOMPARE(history.at(1).value("Total_Paid").toDouble(), 7.0);
    }

    void aRefusedValueStoresNothing() {
        auto store = freshStore();
        QVERIFY(store);
        QVERIFY(store->load({row(TableId::Salary, QStringLiteral("A")), row(TableId::Salary, QStringLiteral("B"))}, false)
                    .ok());
        // A comes first in NAME order with a valid number, then B returns text that TotalPay
        // cannot take. The null checked at the end shows that A's value was not stored either.
        const WriteResult w = store->applyResults(kFields, [](const EmployeeRows& e) {
            return EmployeeResults{{e.name == QLatin1String("A") ? QVariant(1.0) : QVariant(QStringLiteral("lots")),
                                    QVariant()},
                                   {}};
        });
        QVERIFY(!w.ok());
        QVERIFY2(w.message.contains(QLatin1String("TotalPay")), qPrintable(w.message));
        QVERIFY(fieldOf(store->employeeNamed(QStringLiteral("A")), "TotalPay").isNull());
    }

    void unknownFieldsAreRefused() {
        auto store = freshStore();
        QVERIFY(store);
        BatchFields bad = kFields;
        // No such field exists, so the batch must fail with a message that names it.
        bad.salhistResults << QStringLiteral("Bonus");
        const WriteResult w = store->applyResults(bad, [](const EmployeeRows&) { return EmployeeResults{}; });
        QVERIFY(!w.ok());
        QVERIFY2(w.message.contains(QLatin1String("Bonus")), qPrintable(w.message));
    }
};

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    // Has to exist before a database is opened, since Qt loads its SQL drivers as plugins.
    QCoreApplication app(argc, argv);
    using namespace salary::model::testing;
    int failures = 0;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        StoreResultsTest test(backend);
        failures += QTest::qExec(&test, argc, argv);
    }
    // The sum is reduced to 0 or 1, because Unix keeps only the low 8 bits of an exit status and
    // 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}

#include "store_results_test.moc"
