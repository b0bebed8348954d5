// Store::applyResults, the batch path: every employee read once, page by page, in NAME
// order with its details, and the results stored in one transaction or not at all.
// On SQLite, and on PostgreSQL when SALARY_TEST_PG names a database.

#include "test_stores.h"

#include "model/direct_query.h"
#include "model/employee_pages.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <utility>

namespace salary::model::testing {
namespace {

// The i-th of a run of employees, in NAME order.
QString numbered(int i) { return QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0')); }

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
        for (int i = 0; i < 1203; ++i) {
            const QString name = numbered(i);
            names << name;
            rows.push_back(row(TableId::Salary, name, {{"Net_Pay1", i}}));
        }
        names << QStringLiteral("abbot");
        rows.push_back(row(TableId::Salary, QStringLiteral("abbot")));
        rows.push_back(row(TableId::Salpers, QStringLiteral("E0500"), {{"EOD", QDate(1990, 6, 15)}}));
        for (const auto& [date, perDay] : {std::pair{QDate(1998, 1, 11), 120.0}, {QDate(), 5.0}, {QDate(1997, 6, 2), 110.0},
                                          {QDate(), 6.0}})
            rows.push_back(row(TableId::Salhist, QStringLiteral("E0499"),
                               {{"Date_History", date.isValid() ? QVariant(date) : QVariant()}, {"PerDay", perDay}}));
        QVERIFY(store->load(rows, false).ok());

        QStringList seen;
        std::optional<EmployeeRows> withHistory, withPersonal;
        const WriteResult w = store->applyResults(kFields, [&](const EmployeeRows& e) {
            seen << e.name;
            if (e.name == QLatin1String("E0499"))
                withHistory = e;
            if (e.name == QLatin1String("E0500"))
                withPersonal = e;
            return EmployeeResults{{}, {}};
        });
        QVERIFY2(w.ok(), qPrintable(w.message));
        QCOMPARE(seen, names);
        QVERIFY(withHistory && withPersonal);
        QCOMPARE(withPersonal->personal, QVariantList({QDate(1990, 6, 15)}));
        QCOMPARE(withHistory->personal, QVariantList({QVariant()}));
        QCOMPARE(withHistory->salary, QVariantList({499.0}));
        // As historyOf gives them: by date, rows without a date last in the order entered.
        QList<QVariant> perDays;
        for (const QVariantList& h : withHistory->history)
            perDays << h.at(1);
        QCOMPARE(perDays, QVariantList({110.0, 120.0, 5.0, 6.0}));
        std::vector<qint64> ids;
        for (const Record& h : store->historyOf(QStringLiteral("E0499")))
            ids.push_back(h.rowId);
        QCOMPARE(withHistory->historyRowIds, ids);

        // The same order when the batch does not read the dates.
        BatchFields ratesOnly = kFields;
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
        QVERIFY(store->load({row(TableId::Salary, QStringLiteral("A"), {{"TotalPay", 1.0}, {"WorkYear", 2.0}}),
                             row(TableId::Salhist, QStringLiteral("A"), {{"Date_History", QDate(1997, 6, 2)}}),
                             row(TableId::Salhist, QStringLiteral("A"), {{"Total_Paid", 7.0}})},
                            false)
                    .ok());
        const WriteResult w = store->applyResults(kFields, [](const EmployeeRows&) {
            return EmployeeResults{{13090.0, QVariant()}, {{22660.0}, {QVariant()}}};
        });
        QVERIFY2(w.ok(), qPrintable(w.message));
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("A")), "TotalPay").toDouble(), 13090.0);
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("A")), "WorkYear").toDouble(), 2.0);
        const auto history = store->historyOf(QStringLiteral("A"));
        QCOMPARE(history.at(0).value("Total_Paid").toDouble(), 22660.0);
        QCOMPARE(history.at(1).value("Total_Paid").toDouble(), 7.0);
    }

    // Across pages, with names the engines' staging and text forms must carry as they
    // are; a batch with nothing changed writes no row, and after a change only the
    // row whose result differs.
    void storesOnlyResultsThatDiffer() {
        auto store = freshStore();
        QVERIFY(store);
        QStringList names{QStringLiteral("NULL"), QStringLiteral("O\"Brien, {A}"), QStringLiteral("back\\slash"),
                          QStringLiteral("\u00dcml\u00e4ut '")};
        for (int i = 0; i < 1100; ++i)
            names << numbered(i);
        std::vector<Record> rows;
        for (const QString& name : names)
            rows.insert(rows.end(), {row(TableId::Salary, name, {{"Net_Pay1", 1.5}}),
                                     row(TableId::Salhist, name, {{"Date_History", QDate(1997, 6, 2)}, {"PerDay", 100.1}})});
        QVERIFY(store->load(rows, false).ok());
        const auto compute = [](const EmployeeRows& e) {
            return EmployeeResults{{e.salary.at(0).toDouble() * 3, QVariant()}, {{e.history.at(0).at(1).toDouble() * 3}}};
        };
        QVERIFY(store->applyResults(kFields, compute).ok());
        for (const QString& name : names.first(4)) {
            QCOMPARE(fieldOf(store->employeeNamed(name), "TotalPay"), QVariant(4.5));
            QCOMPARE(store->historyOf(name).at(0).value(QStringLiteral("Total_Paid")), QVariant(100.1 * 3));
        }
        QSqlQuery q(store->database());
        const QStringList noteWrites =
            backend() == Backend::Sqlite
                ? QStringList{"CREATE TABLE written (n INTEGER)",
                              "CREATE TRIGGER s AFTER UPDATE ON \"SALARY\" BEGIN INSERT INTO written VALUES (1); END",
                              "CREATE TRIGGER h AFTER UPDATE ON \"SALHIST\" BEGIN INSERT INTO written VALUES (1); END"}
                : QStringList{"CREATE TABLE written (n INTEGER)",
                              // The batch writes through a function of the store's owner.
                              "GRANT INSERT ON written TO PUBLIC",
                              "CREATE FUNCTION note() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                              "INSERT INTO written VALUES (1); RETURN NULL; END $$",
                              "CREATE TRIGGER s AFTER UPDATE ON \"SALARY\" FOR EACH ROW EXECUTE FUNCTION note()",
                              "CREATE TRIGGER h AFTER UPDATE ON \"SALHIST\" FOR EACH ROW EXECUTE FUNCTION note()"};
        for (const QString& sql : noteWrites)
            QVERIFY2(q.exec(sql), qPrintable(sql));
        const auto rowsWritten = [&] {
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM written")) && q.next() ? q.value(0).toInt() : -1;
        };
        QVERIFY(store->applyResults(kFields, compute).ok());
        QCOMPARE(rowsWritten(), 0);
        const Record before = *store->employeeNamed(QStringLiteral("E0500"));
        Record after = before;
        after.setValue(QStringLiteral("Net_Pay1"), 2.5);
        QVERIFY(store->apply({updated(before, after)}).ok());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM written")));
        QVERIFY(store->applyResults(kFields, compute).ok());
        QCOMPARE(rowsWritten(), 1);
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("E0500")), "TotalPay"), QVariant(7.5));
    }

    void aRefusedValueStoresNothing() {
        auto store = freshStore();
        QVERIFY(store);
        QVERIFY(store->load({row(TableId::Salary, QStringLiteral("A")), row(TableId::Salary, QStringLiteral("B"))}, false)
                    .ok());
        const WriteResult w = store->applyResults(kFields, [](const EmployeeRows& e) {
            return EmployeeResults{{e.name == QLatin1String("A") ? QVariant(1.0) : QVariant(QStringLiteral("lots")),
                                    QVariant()},
                                   {}};
        });
        QVERIFY(!w.ok());
        QVERIFY2(w.message.contains(QLatin1String("TotalPay")), qPrintable(w.message));
        QVERIFY(fieldOf(store->employeeNamed(QStringLiteral("A")), "TotalPay").isNull());
    }

    // Another desktop saves while the batch computes: its save goes through at once,
    // and no result stored comes from a value it changed. Changed employees are read
    // and computed again; a deleted one is left out.
    void resultsComeFromTheValuesStoredAtTheEnd() {
        const QString location = newLocation();
        auto store = openStore(location);
        QVERIFY(store);
        QVERIFY(store->load({row(TableId::Salary, QStringLiteral("A"), {{"Net_Pay1", 1.0}}),
                             row(TableId::Salary, QStringLiteral("B"), {{"Net_Pay1", 2.0}}),
                             row(TableId::Salary, QStringLiteral("C")),
                             row(TableId::Salpers, QStringLiteral("A"), {{"EOD", QDate(1990, 6, 15)}}),
                             row(TableId::Salhist, QStringLiteral("A"), {{"Date_History", QDate(1997, 6, 2)}, {"PerDay", 100.0}})},
                            false)
                    .ok());
        auto desktop = openStore(location);
        QVERIFY(desktop);
        QStringList computed;
        QString saved;
        const auto changeMeanwhile = [&] {
            const auto change = [&](TableId table, const QString& name, const char* field, const QVariant& value) {
                const Record before = table == TableId::Salary    ? *desktop->employeeNamed(name)
                                      : table == TableId::Salpers ? *desktop->personalOf(name)
                                                                  : desktop->historyOf(name).front();
                Record after = before;
                after.setValue(QLatin1String(field), value);
                const WriteResult w = desktop->apply({updated(before, after)});
                saved += w.ok() ? QStringLiteral("saved ") : w.message + QLatin1Char(' ');
            };
            change(TableId::Salpers, QStringLiteral("A"), "EOD", QDate(2001, 1, 2));
            change(TableId::Salhist, QStringLiteral("A"), "PerDay", 200.0);
            change(TableId::Salary, QStringLiteral("B"), "Net_Pay1", 7.0);
            const WriteResult gone = desktop->apply({deleted(*desktop->employeeNamed(QStringLiteral("C")))});
            saved += gone.ok() ? QStringLiteral("deleted") : gone.message;
        };
        const WriteResult w = store->applyResults(kFields, [&](const EmployeeRows& e) {
            if (computed.isEmpty())
                changeMeanwhile();
            computed << e.name;
            const QDate eod = e.personal.at(0).toDate();
            EmployeeResults r{{e.salary.at(0), eod.isValid() ? QVariant(double(eod.year())) : QVariant()}, {}};
            for (const QVariantList& h : e.history)
                r.history.push_back({h.at(1).toDouble() * 10});
            return r;
        }, {}, [&](const QString& name) { computed << QStringLiteral("withdrawn ") + name; });
        QVERIFY2(w.ok(), qPrintable(w.message));
        QCOMPARE(saved, QStringLiteral("saved saved saved deleted"));
        QCOMPARE(computed, (QStringList{"A", "B", "C", "withdrawn A", "A", "withdrawn B", "B", "withdrawn C"}));
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("A")), "WorkYear"), QVariant(2001.0));
        QCOMPARE(store->historyOf(QStringLiteral("A")).front().value(QStringLiteral("Total_Paid")), QVariant(2000.0));
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("B")), "TotalPay"), QVariant(7.0));
        QVERIFY(!store->employeeNamed(QStringLiteral("C")));
    }

    // With a basis, a page's history may be read before its employees' rows (sent ahead
    // while the page before is computed): an employee of the next page changed meanwhile,
    // and one added there, are still read again and computed from what is stored.
    void aChangeOnTheNextPageMeanwhileIsReadAgain() {
        const QString location = newLocation();
        auto store = openStore(location);
        QVERIFY(store);
        std::vector<Record> rows;
        for (int i = 0; i < 700; ++i)
            rows.insert(rows.end(), {row(TableId::Salary, numbered(i), {{"Net_Pay1", 1.0}}),
                                     row(TableId::Salhist, numbered(i), {{"Date_History", QDate(1997, 6, 2)}, {"PerDay", 100.0}})});
        QVERIFY(store->load(rows, false).ok());
        auto desktop = openStore(location);
        QVERIFY(desktop);
        const QString changed = numbered(600), added = numbered(600) + QStringLiteral("A");
        QString saved;
        QStringList withdrawn;
        const WriteResult w = store->applyResults(
            kFields,
            [&](const EmployeeRows& e) {
                if (e.name == numbered(0)) {
                    Record after = desktop->historyOf(changed).front();
                    after.setValue(QStringLiteral("PerDay"), 200.0);
                    const WriteResult change = desktop->apply({updated(desktop->historyOf(changed).front(), after)});
                    const WriteResult add = desktop->apply(
                        {inserted(row(TableId::Salary, added, {{"Net_Pay1", 1.0}})),
                         inserted(row(TableId::Salhist, added, {{"Date_History", QDate(1997, 6, 2)}, {"PerDay", 300.0}}))});
                    saved = change.ok() && add.ok() ? QStringLiteral("saved") : change.message + add.message;
                }
                EmployeeResults r{{e.salary.at(0), QVariant()}, {}};
                for (const QVariantList& h : e.history)
                    r.history.push_back({h.at(1).toDouble() * 10});
                return r;
            },
            {}, [&](const QString& name) { withdrawn << name; },
            ResultsBasis{QStringLiteral("k"), [](const EmployeeRows&) {}});
        QVERIFY2(w.ok(), qPrintable(w.message));
        QCOMPARE(saved, QStringLiteral("saved"));
        QVERIFY(withdrawn.contains(changed));
        QCOMPARE(store->historyOf(changed).front().value(QStringLiteral("Total_Paid")), QVariant(2000.0));
        QCOMPARE(store->historyOf(added).front().value(QStringLiteral("Total_Paid")), QVariant(3000.0));
        QCOMPARE(store->historyOf(numbered(699)).front().value(QStringLiteral("Total_Paid")), QVariant(1000.0));
    }

    // The results computed from what was read are those already stored, so nothing
    // of the employee is to be written; its inputs change before the batch writes,
    // and the results of the new inputs are stored.
    void anUnchangedResultIsComputedAgainWhenItsInputsChangeMeanwhile() {
        const QString location = newLocation();
        auto store = openStore(location);
        QVERIFY(store);
        QVERIFY(store->load({row(TableId::Salary, QStringLiteral("A"), {{"Net_Pay1", 1.0}}),
                             row(TableId::Salhist, QStringLiteral("A"), {{"Date_History", QDate(1997, 6, 2)}, {"PerDay", 100.0}})},
                            false)
                    .ok());
        const auto results = [](const EmployeeRows& e) {
            return EmployeeResults{{e.salary.at(0), QVariant()}, {{e.history.at(0).at(1).toDouble() * 10}}};
        };
        QVERIFY(store->applyResults(kFields, results).ok());
        auto desktop = openStore(location);
        QVERIFY(desktop);
        bool changed = false;
        const WriteResult w = store->applyResults(kFields, [&](const EmployeeRows& e) {
            if (!changed) {
                changed = true;
                const Record before = desktop->historyOf(QStringLiteral("A")).front();
                Record after = before;
                after.setValue(QStringLiteral("PerDay"), 300.0);
                const WriteResult saved = desktop->apply({updated(before, after)});
                if (!saved.ok())
                    qWarning("%s", qPrintable(saved.message));
            }
            return results(e);
        });
        QVERIFY2(w.ok(), qPrintable(w.message));
        QCOMPARE(store->historyOf(QStringLiteral("A")).front().value(QStringLiteral("Total_Paid")), QVariant(3000.0));
    }

    // With a basis, a batch computes only the employees whose inputs, stored results or
    // key changed since a batch with that key stored their results; the others it hands
    // back as stored. A result kept blank over a stored value is never current.
    void aBatchWithABasisComputesOnlyWhatChanged() {
        const QString location = newLocation();
        auto store = openStore(location);
        QVERIFY(store);
        std::vector<Record> rows;
        for (const char* name : {"A", "B", "C", "D", "E"})
            rows.insert(rows.end(), {row(TableId::Salary, QLatin1String(name), {{"Net_Pay1", 1.5}, {"WorkYear", 2.0}}),
                                     row(TableId::Salhist, QLatin1String(name),
                                         {{"Date_History", QDate(1997, 6, 2)}, {"PerDay", 100.5}})});
        QVERIFY(store->load(rows, false).ok());
        QStringList computed, unchanged;
        std::function<void()> meanwhile;  // done while the batch reads
        const auto batch = [&](const QString& key) {
            computed.clear();
            unchanged.clear();
            const auto compute = [&](const EmployeeRows& e) {
                computed << e.name;
                const QVariant workYear = e.name == QLatin1String("E") ? QVariant() : QVariant(3.0);
                return EmployeeResults{{e.salary.at(0).toDouble() * 3, workYear}, {{e.history.at(0).at(1).toDouble() * 3}}};
            };
            const auto kept = [&](const EmployeeRows& e) {
                unchanged << e.name;
                QCOMPARE(e.storedSalaryResults, (QVariantList{e.salary.at(0).toDouble() * 3, 3.0}));
                if (meanwhile)
                    std::exchange(meanwhile, nullptr)();
            };
            const WriteResult w = store->applyResults(kFields, compute, {},
                                                      [&](const QString& name) { computed << QStringLiteral("withdrawn ") + name; },
                                                      ResultsBasis{key, kept});
            return w.ok() ? computed.join(QLatin1Char(' ')) + QStringLiteral(" | ") + unchanged.join(QLatin1Char(' '))
                          : w.message;
        };
        QCOMPARE(batch(QStringLiteral("1998-03-16")), QStringLiteral("A B C D E | "));
        QCOMPARE(batch(QStringLiteral("1998-03-16")), QStringLiteral("E | A B C D"));

        // Another desktop changes an input of A, a result of B and a history result of C.
        auto desktop = openStore(location);
        QVERIFY(desktop);
        const auto save = [&](Record before, const char* field, const QVariant& value) {
            Record after = before;
            after.setValue(QLatin1String(field), value);
            return desktop->apply({updated(before, after)}).ok();
        };
        QVERIFY(save(*desktop->employeeNamed(QStringLiteral("A")), "Net_Pay1", 2.5));
        QVERIFY(save(*desktop->employeeNamed(QStringLiteral("B")), "TotalPay", 99.0));
        QVERIFY(save(desktop->historyOf(QStringLiteral("C")).front(), "Total_Paid", 5.0));
        QCOMPARE(batch(QStringLiteral("1998-03-16")), QStringLiteral("A B C E | D"));
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("B")), "TotalPay"), QVariant(4.5));
        QCOMPARE(store->historyOf(QStringLiteral("C")).front().value(QStringLiteral("Total_Paid")), QVariant(301.5));

        // Another key, or a batch without one in between: all are computed again.
        QCOMPARE(batch(QStringLiteral("1998-03-17")), QStringLiteral("A B C D E | "));
        QVERIFY(store->applyResults(kFields, [](const EmployeeRows&) { return EmployeeResults{}; }).ok());
        QCOMPARE(batch(QStringLiteral("1998-03-17")), QStringLiteral("A B C D E | "));
        QCOMPARE(batch(QStringLiteral("1998-03-17")), QStringLiteral("E | A B C D"));

        // A current employee changed while the batch reads is computed in its write.
        meanwhile = [&] { QVERIFY(save(*desktop->employeeNamed(QStringLiteral("D")), "Net_Pay1", 4.5)); };
        QCOMPARE(batch(QStringLiteral("1998-03-17")), QStringLiteral("E withdrawn D D | A B C D"));
        QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("D")), "TotalPay"), QVariant(13.5));
        QCOMPARE(batch(QStringLiteral("1998-03-17")), QStringLiteral("E | A B C D"));
    }

    // Over more pages than are read ahead at once, an employee changed in the middle is
    // the only one computed, and every other is handed back once, in NAME order.
    void aBasisHoldsAcrossPages() {
        auto store = freshStore();
        QVERIFY(store);
        std::vector<Record> rows;
        QStringList names;
        for (int i = 0; i < 5203; ++i) {
            names << numbered(i);
            rows.push_back(row(TableId::Salary, names.back(), {{"Net_Pay1", i}}));
        }
        QVERIFY(store->load(rows, false).ok());
        QStringList computed, unchanged;
        const auto batch = [&] {
            computed.clear();
            unchanged.clear();
            return store
                ->applyResults(
                    kFields,
                    [&](const EmployeeRows& e) {
                        computed << e.name;
                        return EmployeeResults{{e.salary.at(0).toDouble() * 2, 1.0}, {}};
                    },
                    {}, {}, ResultsBasis{QStringLiteral("k"), [&](const EmployeeRows& e) { unchanged << e.name; }})
                .ok();
        };
        QVERIFY(batch());
        QCOMPARE(computed, names);
        QVERIFY(batch());
        QVERIFY(computed.isEmpty());
        QCOMPARE(unchanged, names);
        const Record before = *store->employeeNamed(QStringLiteral("E5100"));
        Record after = before;
        after.setValue(QStringLiteral("Net_Pay1"), 0.5);
        QVERIFY(store->apply({updated(before, after)}).ok());
        QVERIFY(batch());
        QCOMPARE(computed, QStringList{QStringLiteral("E5100")});
        names.removeOne(QStringLiteral("E5100"));
        QCOMPARE(unchanged, names);
    }

    // The report's read of what is stored: employees of a range in one pass, each
    // asked for in NAME order (byte order); one not stored, or outside the range, is
    // not found, and the history comes as historyOf gives it.
    void aRangeIsReadInOnePass() {
        auto store = freshStore();
        QVERIFY(store);
        std::vector<Record> rows;
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Zoë"),
                                    QStringLiteral("abbot")})
            rows.push_back(row(TableId::Salary, name, {{"TotalPay", static_cast<double>(name.size()) * 10.25}}));
        // More history rows than the engine hands over at a time.
        for (int i = 0; i < 2100; ++i)
            rows.push_back(row(TableId::Salhist, QStringLiteral("B"),
                               {{"Date_History", QDate(1990, 1, 1).addDays(i)}, {"Total_Paid", i + 0.01}}));
        for (const QDate& date : {QDate(1998, 1, 11), QDate(), QDate(1997, 6, 2)})
            rows.push_back(row(TableId::Salhist, QStringLiteral("C"), {{"Date_History", date.isValid() ? QVariant(date) : QVariant()}}));
        QVERIFY(store->load(rows, false).ok());
        // A second spelling of B, kept from before such names were refused.
        QVERIFY(insertAsBefore(*store, {row(TableId::Salary, QStringLiteral("b"), {{"TotalPay", 10.25}})}));

        EmployeePages pages(*store, kFields, 0);
        QString error;
        QVERIFY2(pages.openRange(QStringLiteral("B"), QStringLiteral("abbot"), &error), qPrintable(error));
        std::optional<EmployeeRows> found;
        QVERIFY(!pages.find(QStringLiteral("A"), &found) && !found);
        QVERIFY(pages.find(QStringLiteral("B"), &found));
        QCOMPARE(found->storedSalaryResults, QVariantList({10.25, QVariant()}));
        QCOMPARE(found->history.size(), std::size_t{2100});
        QCOMPARE(found->history.back().at(0), QVariant(QDate(1990, 1, 1).addDays(2099)));
        QCOMPARE(found->storedHistoryResults.back(), QVariantList({2099.01}));
        QVERIFY(!pages.find(QStringLiteral("Bb"), &found));
        QVERIFY(pages.find(QStringLiteral("C"), &found));
        std::vector<qint64> ids;
        for (const Record& h : store->historyOf(QStringLiteral("C")))
            ids.push_back(h.rowId);
        QCOMPARE(found->historyRowIds, ids);
        QCOMPARE(found->history.back().at(0), QVariant());
        QVERIFY(pages.find(QStringLiteral("Zoë"), &found) && found->name == QStringLiteral("Zoë"));
        QVERIFY(pages.find(QStringLiteral("abbot"), &found) && found->history.empty());
        QVERIFY(!pages.find(QStringLiteral("b"), &found));
        QVERIFY2(pages.endRange(&error), qPrintable(error));
        // The read ended: the store takes writes again.
        QVERIFY(store->apply({inserted(row(TableId::Salary, QStringLiteral("D")))}).ok());
    }

    // Reads in parts on one connection take turns with each other and with other reads,
    // each giving all its rows in order. A statement run through Qt in the middle of
    // one may cut it short, but then the read says it failed.
    void readsInPartsTakeTurns() {
        auto store = freshStore();
        QVERIFY(store);
        constexpr int kRows = 4500;  // more than two parts each
        std::vector<Record> rows;
        for (int i = 0; i < kRows; ++i)
            rows.push_back(row(TableId::Salary, numbered(i)));
        QVERIFY(store->load(rows, false).ok());
        QSqlDatabase db = store->database();
        QVERIFY(db.transaction());
        const QString names = QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE \"NAME\" >= ? ORDER BY \"NAME\"");
        DirectQuery all(db), half(db), count(db);
        QString error;
        QVERIFY(all.prepare(names, &error) && half.prepare(names, &error));
        QVERIFY(count.prepare(QStringLiteral("SELECT COUNT(*) FROM \"SALARY\""), &error));
        all.bind(QStringLiteral("E"));
        half.bind(QStringLiteral("E2250"));
        QVERIFY2(all.execInParts(&error) && half.execInParts(&error), qPrintable(error));
        int read = 0, halfRead = 0;
        for (bool more = true; more;) {
            more = false;
            if (all.next()) {
                QCOMPARE(all.string(0), numbered(read++));
                more = true;
            }
            if (half.next()) {
                QCOMPARE(half.string(0), numbered(2250 + halfRead++));
                more = true;
            }
            if (read % 1000 == 1) {
                QVERIFY2(count.exec(&error) && count.next(), qPrintable(error));
                QCOMPARE(count.integer(0), kRows);
                QVERIFY(count.finish(&error));
            }
        }
        QCOMPARE(read, kRows);
        QCOMPARE(halfRead, kRows - 2250);
        QVERIFY2(all.finish(&error) && half.finish(&error), qPrintable(error));

        all.bind(QStringLiteral("E"));
        QVERIFY2(all.execInParts(&error), qPrintable(error));
        read = 0;
        for (; all.next(); ++read)
            if (read == 10)
                QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
        QCOMPARE(all.finish(&error), read == kRows);
        QVERIFY(db.rollback());
    }

    void unknownFieldsAreRefused() {
        auto store = freshStore();
        QVERIFY(store);
        BatchFields bad = kFields;
        bad.salhistResults << QStringLiteral("Bonus");
        const WriteResult w = store->applyResults(bad, [](const EmployeeRows&) { return EmployeeResults{}; });
        QVERIFY(!w.ok());
        QVERIFY2(w.message.contains(QLatin1String("Bonus")), qPrintable(w.message));
    }
};

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    return runOnEachBackend<StoreResultsTest>(argc, argv);
}

#include "test_store_results.moc"
