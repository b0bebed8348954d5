#include "store_suites.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

namespace salary::model::testing {
namespace {

// Stored out of order; byte order puts capitals before small letters and
// non-ASCII letters after both.
const QStringList kStoredOrder{QStringLiteral("adams"), QStringLiteral("Zed"), QStringLiteral("ÄRNI"),
                               QStringLiteral("ADAMS"), QStringLiteral("Adams"), QStringLiteral("Brown")};
const QStringList kNameOrder{QStringLiteral("ADAMS"), QStringLiteral("Adams"), QStringLiteral("Brown"),
                             QStringLiteral("Zed"),   QStringLiteral("adams"), QStringLiteral("ÄRNI")};

class StoreReadTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void movesInByteOrderOfNames();
    void positionsAndIndexesAgree();
    void namesComePageByPage_data();
    void namesComePageByPage();
    void emptyStoreHasNoEmployee();
    void historyComesInDateOrder();
    void missingDetailsReadAsNone();

private:
    std::unique_ptr<Store> storeWithNames();
};

std::unique_ptr<Store> StoreReadTest::storeWithNames() {
    auto store = freshStore();
    if (!store)
        return store;
    // Several spellings of one name, kept from before such names were refused.
    std::vector<Record> rows;
    for (const QString& name : kStoredOrder)
        rows.push_back(row(TableId::Salary, name, {{"POSITION", name + QStringLiteral(" job")}}));
    if (!insertAsBefore(*store, rows))
        return nullptr;
    return store;
}

void StoreReadTest::movesInByteOrderOfNames() {
    auto store = storeWithNames();
    QVERIFY(store);
    QCOMPARE(fieldOf(store->firstEmployee(), "NAME").toString(), kNameOrder.first());
    QCOMPARE(fieldOf(store->lastEmployee(), "NAME").toString(), kNameOrder.last());
    QStringList forward;
    for (auto e = store->firstEmployee(); e; e = store->employeeAfter(e->name()))
        forward << e->name();
    QCOMPARE(forward, kNameOrder);
    QStringList backward;
    for (auto e = store->lastEmployee(); e; e = store->employeeBefore(e->name()))
        backward.prepend(e->name());
    QCOMPARE(backward, kNameOrder);
    // The whole row comes along, not only its name.
    QCOMPARE(fieldOf(store->employeeNamed(QStringLiteral("Zed")), "POSITION").toString(),
             QStringLiteral("Zed job"));
    // From a name that is not stored, the neighbours it would have.
    QCOMPARE(fieldOf(store->employeeAfter(QStringLiteral("B")), "NAME").toString(), QStringLiteral("Brown"));
    QCOMPARE(fieldOf(store->employeeBefore(QStringLiteral("B")), "NAME").toString(), QStringLiteral("Adams"));
    QVERIFY(!store->employeeNamed(QStringLiteral("B")));
}

void StoreReadTest::positionsAndIndexesAgree() {
    auto store = storeWithNames();
    QVERIFY(store);
    QCOMPARE(store->employeeCount(), kNameOrder.size());
    for (qsizetype i = 0; i < kNameOrder.size(); ++i) {
        QCOMPARE(fieldOf(store->employeeAt(i), "NAME").toString(), kNameOrder[i]);
        QCOMPARE(store->positionOf(kNameOrder[i]), i);
    }
    QVERIFY(!store->employeeAt(kNameOrder.size()));
    QVERIFY(!store->employeeAt(-1));
    QCOMPARE(store->positionOf(QStringLiteral("B")), 2);
    QCOMPARE(store->positionOf(QStringLiteral("zzz")), kNameOrder.size() - 1);  // before ÄRNI
}

void StoreReadTest::namesComePageByPage_data() {
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("first page") << qint64(0) << 4 << kNameOrder.mid(0, 4);
    QTest::newRow("last page, short") << qint64(4) << 4 << kNameOrder.mid(4);
    QTest::newRow("past the end") << qint64(6) << 4 << QStringList();
    QTest::newRow("no rows asked") << qint64(0) << 0 << QStringList();
    QTest::newRow("negative offset") << qint64(-1) << 4 << QStringList();
}

void StoreReadTest::namesComePageByPage() {
    QFETCH(qint64, offset);
    QFETCH(int, limit);
    QFETCH(QStringList, names);
    auto store = storeWithNames();
    QVERIFY(store);
    QCOMPARE(store->employeeNames(offset, limit), names);
}

void StoreReadTest::emptyStoreHasNoEmployee() {
    auto store = freshStore();
    QVERIFY(store);
    QCOMPARE(store->employeeCount(), 0);
    QVERIFY(!store->firstEmployee());
    QVERIFY(!store->lastEmployee());
    QVERIFY(!store->employeeAt(0));
    QVERIFY(store->employeeNames(0, 10).isEmpty());
    QCOMPARE(store->positionOf(QStringLiteral("ANY")), 0);
}

void StoreReadTest::historyComesInDateOrder() {
    auto store = freshStore();
    QVERIFY(store);
    const QString name = QStringLiteral("HIST");
    std::vector<RowChange> changes{inserted(row(TableId::Salary, name)),
                                   inserted(row(TableId::Salary, QStringLiteral("OTHER")))};
    const auto entry = [&](const QString& owner, const QVariant& date, const char* remark) {
        return inserted(row(TableId::Salhist, owner, {{"Date_History", date}, {"Remarks", QString::fromLatin1(remark)}}));
    };
    changes.push_back(entry(name, QDate(2024, 5, 1), "third"));
    changes.push_back(entry(name, QVariant(), "blank first"));
    changes.push_back(entry(name, QDate(2020, 1, 1), "first"));
    changes.push_back(entry(QStringLiteral("OTHER"), QDate(2021, 1, 1), "not this employee"));
    changes.push_back(entry(name, QVariant(), "blank second"));
    changes.push_back(entry(name, QDate(2022, 3, 3), "second, entered first"));
    changes.push_back(entry(name, QDate(2022, 3, 3), "second, entered next"));
    QVERIFY(store->apply(changes).ok());
    QStringList remarks;
    for (const Record& h : store->historyOf(name))
        remarks << h.value(QStringLiteral("Remarks")).toString();
    QCOMPARE(remarks, (QStringList{QStringLiteral("first"), QStringLiteral("second, entered first"),
                                   QStringLiteral("second, entered next"), QStringLiteral("third"),
                                   QStringLiteral("blank first"), QStringLiteral("blank second")}));
}

void StoreReadTest::missingDetailsReadAsNone() {
    auto store = freshStore();
    QVERIFY(store);
    QVERIFY(store->apply({inserted(row(TableId::Salary, QStringLiteral("ALONE")))}).ok());
    QVERIFY(!store->personalOf(QStringLiteral("ALONE")));
    QVERIFY(store->historyOf(QStringLiteral("ALONE")).empty());
    QVERIFY(store->employeeNamed(QStringLiteral("ALONE")));
}

}  // namespace

int runReadTests(Backend backend, int argc, char** argv) {
    StoreReadTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_read.moc"
