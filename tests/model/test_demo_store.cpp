/*
 * Fills one demo store at the start of the run and checks it in two ways: against a second store
 * filled by the same call, and against the special cases the demo data has to hold. Both tests
 * read a store through everyone(), which gathers each employee with the personal row and the
 * history. The comparison is by position, so the order of the employees has to repeat as well as
 * their values.
 */
#include "model/demo_store.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace salary::model {
namespace {

struct Employee {
    Record employee;
    std::optional<Record> personal;
    std::vector<Record> history;
};

std::vector<Employee> everyone(const Store& store) {
    std::vector<Employee> all;
    // The name of the employee just read is the key to the next one; an empty result ends the
    // walk.
    for (auto e = store.firstEmployee(); e; e = store.employeeAfter(e->name())) {
        auto history = store.historyOf(e->name());
        // Row ids are set to 0 so that history rows compare by their content.
        for (Record& h : history)
            h.rowId = 0;
        all.push_back({*e, store.personalOf(e->name()), history});
    }
    return all;
}

class DemoStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void isTheSameEveryTime();
    void holdsTheCasesWorthShowing();

private:
    // Declared before the store, so it is destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Store> demo_;
};

void DemoStoreTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QString error;
    demo_ = Store::open(dir_.filePath(QStringLiteral("salary-demo.sqlite")), &error);
    // A failure here makes Qt Test skip the test functions, so they can use demo_ without checking
    // it.
    QVERIFY2(demo_, qPrintable(error));
    QVERIFY2(fillDemoStore(*demo_, &error), qPrintable(error));
}

void DemoStoreTest::isTheSameEveryTime() {
    QString error;
    auto second = Store::open(dir_.filePath(QStringLiteral("second.sqlite")), &error);
    QVERIFY2(second, qPrintable(error));
    QVERIFY2(fillDemoStore(*second, &error), qPrintable(error));
    const auto a = everyone(*demo_);
    const auto b = everyone(*second);
    // QCOMPARE returns on a mismatch, so the loop indexes b only when both lists are equally long.
    QCOMPARE(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].employee, b[i].employee);
        QCOMPARE(a[i].personal, b[i].personal);
        QCOMPARE(a[i].history, b[i].history);
    }
}

void DemoStoreTest::holdsTheCasesWorthShowing() {
    const auto all = everyone(*demo_);
    QVERIFY(all.size() >= 15 && all.size() <= 25);
    int withoutPersonal = 0, withoutHistory = 0, separatedInFiscal2027 = 0, awards = 0;
    QSet<QString> categories, exempt;
    // A set of bools reaches size 2 only when both true and false occur.
    QSet<bool> ladder;
    QSet<int> historyYears;
    for (const Employee& e : all) {
        categories << e.employee.value(QStringLiteral("Category")).toString();
        exempt << e.employee.value(QStringLiteral("Exempt")).toString();
        ladder << e.employee.value(QStringLiteral("CAREER_LADDER")).toBool();
        if (!e.personal) {
            ++withoutPersonal;
        } else {
            // Made-up SSNs only: area number 000 is never issued.
            QVERIFY(e.personal->value(QStringLiteral("SSN")).toString().startsWith(QLatin1String("000-00-")));
            const QDate dos = e.personal->value(QStringLiteral("DOS")).toDate();
            // Both ends count: 2026-10-01 and 2027-09-30 are inside, 2026-09-30 is not. An empty
            // DOS gives an invalid date, which sorts before the range.
            if (dos >= QDate(2026, 10, 1) && dos <= QDate(2027, 9, 30))
                ++separatedInFiscal2027;
        }
        if (e.history.empty())
            ++withoutHistory;
        for (const Record& h : e.history) {
            historyYears << h.value(QStringLiteral("Date_History")).toDate().year();
            QVERIFY(h.value(QStringLiteral("PerDay")).toDouble() > 0);
            // An award of 0 still counts; only a null one does not.
            if (!h.value(QStringLiteral("Award_Amount")).isNull())
                ++awards;
        }
    }
    QCOMPARE(withoutPersonal, 1);
    QCOMPARE(withoutHistory, 1);
    QCOMPARE(separatedInFiscal2027, 1);
    QVERIFY(awards > 0);
    QVERIFY(historyYears.size() >= 4);
    QCOMPARE(categories, (QSet<QString>{QStringLiteral("PFTS"), QStringLiteral("Tempory"), QStringLiteral("DAE"),
                                        QStringLiteral("SDates")}));
    QCOMPARE(exempt, (QSet<QString>{QStringLiteral("Exempt"), QStringLiteral("Non-exempt")}));
    QCOMPARE(ladder.size(), 2);
}

}  // namespace
}  // namespace salary::model

QTEST_GUILESS_MAIN(salary::model::DemoStoreTest)
#include "test_demo_store.moc"
