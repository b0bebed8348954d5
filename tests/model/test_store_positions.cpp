#include "store_suites.h"

#include <QTest>

#include <chrono>

namespace salary::model::testing {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kEmployees = 2'100;  // three blocks of names, the last one short

QString nameAt(qint64 i) { return QStringLiteral("E%1").arg(i * 10, 6, 10, QLatin1Char('0')); }

// Positions read by block agree with positions counted from the first employee,
// before and after other programs add, remove and rename employees.
class StorePositionsTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void positionsByBlock();
    void positionsFollowChangesElsewhere();

private:
    std::unique_ptr<Store> storeWithEmployees(QString* location);
    // Every index and name of names (in NAME order) as the store tells them.
    void checkPositions(const Store& store, const QStringList& names);
};

std::unique_ptr<Store> StorePositionsTest::storeWithEmployees(QString* location) {
    *location = newLocation();
    auto store = openStore(*location);
    if (!store)
        return store;
    std::vector<Record> rows;
    for (qint64 i = 0; i < kEmployees; ++i)
        rows.push_back(row(TableId::Salary, nameAt(i)));
    if (!store->load(rows, false).ok())
        return nullptr;
    return store;
}

void StorePositionsTest::checkPositions(const Store& store, const QStringList& names) {
    const qint64 count = names.size();
    QCOMPARE(store.employeeCount(), count);
    for (const qint64 i : {qint64(0), qint64(1), qint64(999), qint64(1000), qint64(1001), qint64(1999), qint64(2000),
                           count - 1}) {
        QCOMPARE(fieldOf(store.employeeAt(i), "NAME").toString(), names[i]);
        QCOMPARE(store.positionOf(names[i]), i);
    }
    QVERIFY(!store.employeeAt(count));
    QVERIFY(!store.employeeAt(count + 5'000));
    // A page across the end of a block, and one past the last employee.
    QCOMPARE(store.employeeNames(998, 4), names.mid(998, 4));
    QCOMPARE(store.employeeNames(count - 2, 10), names.mid(count - 2));
    QVERIFY(store.employeeNames(count, 10).isEmpty());
    // Names not stored: the employees before them.
    QCOMPARE(store.positionOf(QStringLiteral("A")), 0);
    QCOMPARE(store.positionOf(names[1000] + QStringLiteral("5")), 1001);
    QCOMPARE(store.positionOf(QStringLiteral("Z")), count);
}

void StorePositionsTest::positionsByBlock() {
    QString location;
    auto store = storeWithEmployees(&location);
    QVERIFY(store);
    QStringList names;
    for (qint64 i = 0; i < kEmployees; ++i)
        names << nameAt(i);
    checkPositions(*store, names);  // counted, while the blocks are read
    QVERIFY(store->awaitPositions(10s));
    checkPositions(*store, names);
}

void StorePositionsTest::positionsFollowChangesElsewhere() {
    QString location;
    auto store = storeWithEmployees(&location);
    QVERIFY(store);
    QVERIFY(store->awaitPositions(10s));
    QStringList names;
    for (qint64 i = 0; i < kEmployees; ++i)
        names << nameAt(i);
    auto other = openStore(location);
    QVERIFY(other);
    const auto before = store->nameOrderVersion();
    QVERIFY(before);

    // One before the first block's end comes, one in the second block goes: the
    // count is as it was, every name from the first block's end on has moved.
    QVERIFY(other->apply({inserted(row(TableId::Salary, QStringLiteral("E000005"))),
                          deleted(*other->employeeNamed(names[1500]))})
                .ok());
    names.insert(1, QStringLiteral("E000005"));
    names.removeAt(1501);
    QVERIFY(store->nameOrderVersion() != before);
    checkPositions(*store, names);
    QVERIFY(store->awaitPositions(10s));
    checkPositions(*store, names);

    // A rename moves a name from the third block to the first.
    const auto renamedFrom = *other->employeeNamed(names[2050]);
    Record renamed = renamedFrom;
    renamed.setValue("NAME", QStringLiteral("E000001"));
    const auto renaming = store->nameOrderVersion();
    QVERIFY(other->apply({updated(renamedFrom, renamed)}).ok());
    names.removeAt(2050);
    names.insert(1, QStringLiteral("E000001"));
    QVERIFY(store->nameOrderVersion() != renaming);
    QVERIFY(store->awaitPositions(10s));
    checkPositions(*store, names);

    // A change of anything but the name leaves what is known of positions good.
    const auto kept = store->nameOrderVersion();
    Record moved = *other->employeeNamed(names[7]);
    Record changed = moved;
    changed.setValue("POSITION", QStringLiteral("Clerk"));
    QVERIFY(other->apply({updated(moved, changed)}).ok());
    QCOMPARE(store->nameOrderVersion(), kept);
}

}  // namespace

int runPositionTests(Backend backend, int argc, char** argv) {
    StorePositionsTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_positions.moc"
