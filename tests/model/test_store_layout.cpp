// A new store is the base layout and every step after it: it has the layout of a
// store of the first release upgraded, to the order of the columns and the text of
// every trigger.
#include "store_suites.h"

#include <QTest>

namespace salary::model::testing {
namespace {

// What one list has and the other lacks, or that only their order differs.
QString difference(const QStringList& fresh, const QStringList& upgraded) {
    QStringList lines;
    for (const QString& line : fresh)
        if (!upgraded.contains(line))
            lines << QStringLiteral("only new: ") + line;
    for (const QString& line : upgraded)
        if (!fresh.contains(line))
            lines << QStringLiteral("only upgraded: ") + line;
    if (lines.isEmpty() && fresh != upgraded)
        lines << QStringLiteral("the same lines in another order");
    return lines.join(u'\n');
}

class StoreLayoutTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void newStoreEqualsTheFirstReleaseUpgraded();
};

void StoreLayoutTest::newStoreEqualsTheFirstReleaseUpgraded() {
    const QString fresh = newLocation(), old = firstReleaseLocation();
    QVERIFY(!old.isEmpty());
    QVERIFY(openStore(fresh));
    QVERIFY(openStore(old));
    const QStringList freshLayout = layoutOf(fresh), upgradedLayout = layoutOf(old);
    // Every part of the layout was read, and every table's log and version
    // triggers are there to compare.
    for (const QStringList* layout : {&freshLayout, &upgradedLayout})
        QVERIFY2(layout->filter(QStringLiteral(" failed: ")).isEmpty(), qPrintable(layout->join(u'\n')));
    for (const char* table : {"SALARY", "SALPERS", "SALHIST"})
        for (const char* trigger : {"_LOG_", "_VERSION"})
            QVERIFY2(!freshLayout.filter(QLatin1String(table) + QLatin1String(trigger)).isEmpty(), table);
    QVERIFY2(freshLayout == upgradedLayout, qPrintable(difference(freshLayout, upgradedLayout)));
}

}  // namespace

int runLayoutTests(Backend backend, int argc, char** argv) {
    StoreLayoutTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_layout.moc"
