/*
 * Checks the search for the next employee whose name begins with a given text, first on chosen
 * names and then against a plain walk through random ones. The search takes an optional name to
 * continue after, so passing each hit back in steps through all matches. Ignoring case is the hard
 * part: in byte order the matches of one prefix do not stand together, and other names may lie
 * between them.
 */
#include "host/employee_find.h"
#include "support/test_store.h"

#include <QtTest>

#include <random>

using namespace salary;

// Finding an employee by the start of the name, without regard to letter case, by
// reads of the NAME key.
class TestEmployeeFind : public QObject {
    Q_OBJECT

    static bool startsWithAnyCase(const QString& name, const QString& prefix) {
        return name.startsWith(prefix, Qt::CaseInsensitive);
    }

private slots:
    void findsInNameOrderWhateverTheCase() {
        testing::TestStore data;
        // Added out of order, so the expected sequence can come only from the NAME order.
        for (const char* name : {"ADAMS, KARL", "Adler, Mixed", "BAKER", "adams, lower", "bAKER2", "ZED", "AD"})
            data.addEmployee(name);
        // Turns a miss into "(none)", so hits and misses can be compared in the same way.
        const auto find = [&](const QString& prefix, const std::optional<QString>& after = std::nullopt) {
            return host::findEmployeeByPrefix(*data.store, prefix, after).value_or("(none)");
        };
        // NAME order is byte order: capitals before small letters.
        QCOMPARE(find("ad"), QString("AD"));
        QCOMPARE(find("ad", "AD"), QString("ADAMS, KARL"));
        QCOMPARE(find("ad", "ADAMS, KARL"), QString("Adler, Mixed"));
        QCOMPARE(find("ad", "Adler, Mixed"), QString("adams, lower"));
        QCOMPARE(find("ad", "adams, lower"), QString("(none)"));
        QCOMPARE(find("ADL"), QString("Adler, Mixed"));
        QCOMPARE(find("adams, l"), QString("adams, lower"));
        QCOMPARE(find("baker"), QString("BAKER"));
        QCOMPARE(find("baker", "BAKER"), QString("bAKER2"));
        QCOMPARE(find("b", "ZED"), QString("bAKER2"));  // small letters sort after Z
        QCOMPARE(find("b", "bAKER2"), QString("(none)"));
        QCOMPARE(find("x"), QString("(none)"));
        QCOMPARE(find("ZEDS"), QString("(none)"));  // longer than every name that starts so
        // An empty prefix is no search and finds nothing, although every name begins with it.
        QCOMPARE(find(""), QString("(none)"));
        // after a name that is no hit itself
        QCOMPARE(find("a", "AZZZ"), QString("Adler, Mixed"));  // "Ad" sorts after "AZ"
    }

    void agreesWithReadingEveryName() {
        testing::TestStore data;
        // A fixed seed repeats the same names on each run, so a failure can be reproduced.
        std::mt19937 rng(14);
        // Six characters, picked by index 0 to 5. So few of them give many names that share a
        // beginning and differ only in case.
        const QString letters = QStringLiteral("aAbB, ");
        QStringList names;
        while (names.size() < 300) {
            QString name;
            const int length = std::uniform_int_distribution<int>(1, 6)(rng);
            for (int i = 0; i < length; ++i)
                name += letters[std::uniform_int_distribution<int>(0, 5)(rng)];
            name = name.trimmed();
            // Trimming can leave nothing, and short names repeat, so the loop runs until 300
            // different names are stored.
            if (name.isEmpty() || names.contains(name))
                continue;
            names << name;
            data.addEmployee(name);
        }
        // For these plain characters the order of QString is the byte order of the NAME key.
        std::sort(names.begin(), names.end());
        for (int round = 0; round < 300; ++round) {
            QString prefix;
            const int length = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int i = 0; i < length; ++i)
                prefix += letters[std::uniform_int_distribution<int>(0, 5)(rng)];
            std::optional<QString> after;
            // Odd rounds continue after a stored name, even rounds start from the beginning.
            if (round % 2)
                after = names[std::uniform_int_distribution<int>(0, int(names.size()) - 1)(rng)];
            std::optional<QString> expected;
            // The first name in order that lies strictly after the given one and matches is the
            // answer; no match leaves expected empty.
            for (const QString& n : names)
                if ((!after || n > *after) && startsWithAnyCase(n, prefix)) {
                    expected = n;
                    break;
                }
            QCOMPARE(host::findEmployeeByPrefix(*data.store, prefix, after), expected);
        }
    }
};

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestEmployeeFind)
#include "test_employee_find.moc"
