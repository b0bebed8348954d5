/*
 * Compares SpilledMap with a std::map fed the same additions, for several limits on the entries
 * held in memory. The map gets that limit and a function that combines two values of one key.
 * Entries go in through add(), and forEach() gives them back in key order, each key once. A
 * callback that answers false ends the reading early.
 */
#include "reports/spilled_map.h"

#include <QtTest>

#include <map>
#include <random>

using namespace salary::reports;

// A map set aside on disk in sorted runs reads back as the same map held in memory.
class TestSpilledMap : public QObject {
    Q_OBJECT

    using Sums = SpilledMap<QString, qint64>;
    static void add(qint64& into, const qint64& more) { into += more; }

    // Takes the map as const: reading must leave it unchanged, so that it can be read again.
    static std::vector<std::pair<QString, qint64>> readBack(const Sums& sums) {
        std::vector<std::pair<QString, qint64>> read;
        QString error;
        if (!sums.forEach(
                [&read](const QString& key, const qint64& sum) {
                    read.push_back({key, sum});
                    return true;
                },
                &error))
            qWarning("%s", qPrintable(error));
        return read;
    }

private slots:
    void readsBackSortedAndCombined_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("adds");
        // The keys run from k0 to k60, at most 61 different ones, so a limit of 1000 is not
        // reached.
        QTest::newRow("held in memory") << 1000 << 500;
        QTest::newRow("a run per entry") << 1 << 200;
        QTest::newRow("runs and a part held") << 7 << 500;
        QTest::newRow("nothing added") << 3 << 0;
    }
    void readsBackSortedAndCombined() {
        QFETCH(int, held);
        QFETCH(int, adds);
        Sums sums(static_cast<std::size_t>(held), add);
        // The order expected is that of QString's operator<, by characters and not by number: k10
        // comes before k2. A key whose amounts add up to 0 stays in the map, and so must be read
        // back too.
        std::map<QString, qint64> expected;
        // The fixed seed repeats the same additions on each run, so a failure can be reproduced.
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> key(0, 60), amount(-1000, 1000);
        QString error;
        for (int i = 0; i < adds; ++i) {
            // Keys come back in runs after one another: the same key in several runs is combined.
            const QString k = QStringLiteral("k%1").arg(key(rng));
            const qint64 v = amount(rng);
            QVERIFY2(sums.add(k, v, &error), qPrintable(error));
            expected[k] += v;
        }
        const std::vector<std::pair<QString, qint64>> want(expected.begin(), expected.end());
        QCOMPARE(readBack(sums), want);
        QCOMPARE(readBack(sums), want);  // as often as asked
    }

    void readingStopsWhenTold() {
        Sums sums(2, add);
        QString error;
        // Five different keys against a limit of two, added out of order, so the sorted result has
        // to be put together from more than one part.
        for (const char* k : {"c", "a", "b", "d", "e"})
            QVERIFY(sums.add(k, 1, &error));
        QStringList seen;
        QVERIFY(!sums.forEach(
            [&seen](const QString& key, const qint64&) {
                seen << key;
                return seen.size() < 3;
            },
            &error));
        // An empty error is what tells a reading stopped by its callback from one that failed, as
        // forEach returns false for both.
        QVERIFY(error.isEmpty());
        QCOMPARE(seen, (QStringList{"a", "b", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestSpilledMap)
#include "test_spilled_map.moc"
