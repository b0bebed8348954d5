/*
 * Checks the search for an employee by the first letters of the name, where each call gives the
 * next hit after a given name. One table of cases covers the edges, a second test compares random
 * searches with a plain walk through all names, and a third reads the database's query plans to
 * see that the find index is used. All three fill a fresh store through storeWith. findsBefore
 * states the order of hits a second time, outside the store, and must agree with the index for the
 * walk to be a valid check.
 */
#include "store_suites.h"

#include "model/engine.h"
#include "model/name_find.h"

#include <QSqlQuery>
#include <QTest>

#include <random>

namespace salary::model::testing {
namespace {

// Holds names that differ only in letter case and names with %, _ and backslash, which LIKE could
// take as patterns. 50X and AXB are there to be found by mistake if it did.
const QStringList kNames{QStringLiteral("ADAMS, KARL"), QStringLiteral("Adler, Mixed"), QStringLiteral("BAKER"),
                         QStringLiteral("adams, lower"), QStringLiteral("bAKER2"),      QStringLiteral("ZED"),
                         QStringLiteral("AD"),           QStringLiteral("SAME"),        QStringLiteral("same"),
                         QStringLiteral("Same"),         QStringLiteral("50% OFF"),     QStringLiteral("50X"),
                         QStringLiteral("A_B"),          QStringLiteral("AXB"),         QStringLiteral("A\\B"),
                         QStringLiteral("ÄRNI")};

// The order of hits: names with small letters for capitals, then the name itself.
bool findsBefore(const QString& a, const QString& b) {
    // Compares UTF-8 bytes, so the order depends on no locale. SAME, Same and same are equal once
    // folded, and their own bytes decide: capitals come before small letters, which gives SAME,
    // Same, same.
    const QByteArray x = foldedForFind(a).toUtf8(), y = foldedForFind(b).toUtf8();
    return x != y ? x < y : a.toUtf8() < b.toUtf8();
}

// Finding an employee by the start of the name in any letter case, through the index
// made for it.
class StoreFindTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void findsInAnyCase_data();
    void findsInAnyCase();
    void agreesWithReadingEveryName();
    void answeredByTheFindIndex();

private:
    std::unique_ptr<Store> storeWith(const QStringList& names);
};

// Gives null when the store cannot be made or filled, so callers check it before use.
std::unique_ptr<Store> StoreFindTest::storeWith(const QStringList& names) {
    auto store = freshStore();
    if (!store)
        return store;
    // Several spellings of one name, kept from before such names were refused.
    std::vector<Record> rows;
    for (const QString& name : names)
        rows.push_back(row(TableId::Salary, name));
    if (!insertAsBefore(*store, rows))
        return nullptr;
    return store;
}

void StoreFindTest::findsInAnyCase_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("after");  // empty: from the start
    QTest::addColumn<QString>("found");  // empty: none
    // These rows walk the hits of one prefix, each starting after the hit before: AD, ADAMS, KARL,
    // adams, lower and Adler, Mixed, then none.
    QTest::newRow("first") << "ad" << "" << "AD";
    QTest::newRow("next") << "ad" << "AD" << "ADAMS, KARL";
    QTest::newRow("small letters sort with capitals") << "ad" << "ADAMS, KARL" << "adams, lower";
    QTest::newRow("then the next name") << "ad" << "adams, lower" << "Adler, Mixed";
    QTest::newRow("no further hit") << "ad" << "Adler, Mixed" << "";
    QTest::newRow("typed in capitals") << "ADL" << "" << "Adler, Mixed";
    QTest::newRow("one name, three spellings") << "sa" << "" << "SAME";
    QTest::newRow("second spelling") << "same" << "SAME" << "Same";
    QTest::newRow("third spelling") << "SAME" << "Same" << "same";
    QTest::newRow("after the last spelling") << "sa" << "same" << "";
    // The name to start after need not exist. Folded, A\B, A_B and the names with AD all sort
    // before ae, so AXB is the next hit.
    QTest::newRow("after a name that is no hit") << "a" << "AE" << "AXB";
    QTest::newRow("after a name past every hit") << "b" << "ZED" << "";
    QTest::newRow("after a name before every hit") << "b" << "AAA" << "BAKER";
    QTest::newRow("% as it stands") << "50%" << "" << "50% OFF";
    QTest::newRow("% matches no other character") << "5%" << "" << "";
    QTest::newRow("_ as it stands") << "a_" << "" << "A_B";
    QTest::newRow("backslash as it stands") << "a\\" << "" << "A\\B";
    QTest::newRow("non-ASCII letter as typed") << "ÄR" << "" << "ÄRNI";
    QTest::newRow("nothing starts so") << "x" << "" << "";
    QTest::newRow("longer than every name") << "ZEDS" << "" << "";
    // An empty prefix finds nothing, although every name starts with it.
    QTest::newRow("nothing typed") << "" << "" << "";
}

void StoreFindTest::findsInAnyCase() {
    QFETCH(QString, prefix);
    QFETCH(QString, after);
    QFETCH(QString, found);
    auto store = storeWith(kNames);
    QVERIFY(store);
    const auto from = after.isEmpty() ? std::nullopt : std::optional<QString>(after);
    // No hit and an empty name look alike here, and so would a failed read; the check of readError
    // below tells the failure apart.
    QCOMPARE(store->employeeStartingWith(prefix, from).value_or(QString()), found);
    QVERIFY(store->readError().isEmpty());
}

void StoreFindTest::agreesWithReadingEveryName() {
    // A fixed seed, so that a failure comes back on the next run with the same standard library.
    std::mt19937 rng(14);
    // Few letters, in both cases, make many names that are equal once folded or start alike; the
    // comma, the space and the two LIKE wildcards test the order and the matching.
    const QString letters = QStringLiteral("aAbB,_% ");
    const auto text = [&](int longest) {
        QString t;
        const int length = std::uniform_int_distribution<int>(1, longest)(rng);
        for (int i = 0; i < length; ++i)
            t += letters[std::uniform_int_distribution<int>(0, int(letters.size()) - 1)(rng)];
        return t;
    };
    QStringList names;
    // Counts names kept, not tries: blank and repeated ones are dropped and drawn again.
    while (names.size() < 300)
        if (const QString name = text(6).trimmed(); !name.isEmpty() && !names.contains(name))
            names << name;
    auto store = storeWith(names);
    QVERIFY(store);
    // In hit order, the first name that passes both conditions below is the expected answer.
    std::sort(names.begin(), names.end(), findsBefore);
    for (int round = 0; round < 300; ++round) {
        // Not trimmed, unlike the names, so a prefix that starts with a space must find nothing.
        const QString prefix = text(4);
        std::optional<QString> after;
        // Every second round continues after some stored name, which need not match the prefix
        // itself.
        if (round % 2)
            after = names[std::uniform_int_distribution<int>(0, int(names.size()) - 1)(rng)];
        std::optional<QString> expected;
        for (const QString& n : names)
            if ((!after || findsBefore(*after, n)) && foldedForFind(n).startsWith(foldedForFind(prefix))) {
                expected = n;
                break;
            }
        QCOMPARE(store->employeeStartingWith(prefix, after), expected);
    }
}

// Each read of a find goes straight to its first name in the find index: no table
// scan and no sort, whatever the number of employees.
void StoreFindTest::answeredByTheFindIndex() {
    auto store = storeWith(kNames);
    QVERIFY(store);
    const bool postgres = store->engine().name() == QLatin1String("PostgreSQL");
    QSqlQuery q(store->database());
    if (postgres) {
        // So few rows would be read whole: the plan for a large store is asked for.
        QVERIFY(q.exec(QStringLiteral("ANALYZE \"SALARY\"")));
        QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
    }
    // A find is made up of these three reads, and each needs the index: one slow read would make
    // the whole find slow.
    for (const FindFrom from : {FindFrom::FoldedAtOrAfter, FindFrom::SameFoldedAfter, FindFrom::FoldedAfter}) {
        QString sql = store->engine().findNameSql(from);
        // The folded name first, then the name as stored. Only SameFoldedAfter uses both.
        QStringList bound{QStringLiteral("same"), QStringLiteral("SAME")};
        // Each ? is filled from the left, and no value contains one, so the loop ends. Quoting by
        // hand works because the values have no apostrophe.
        if (postgres) {
            // The server explains no prepared statement: the values go in as they are.
            for (qsizetype at = sql.indexOf(QLatin1Char('?')); at >= 0; at = sql.indexOf(QLatin1Char('?')))
                sql.replace(at, 1, QLatin1Char('\'') + bound.takeFirst() + QLatin1Char('\''));
            QVERIFY2(q.exec(QStringLiteral("EXPLAIN ") + sql), qPrintable(sql));
        } else {
            QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
            for (int i = 0; i < (from == FindFrom::SameFoldedAfter ? 2 : 1); ++i)
                q.addBindValue(bound[i]);
            QVERIFY2(q.exec(), qPrintable(sql));
        }
        // PostgreSQL gives the plan as text in its first column, SQLite in its fourth.
        QStringList plan;
        while (q.next())
            plan << q.value(postgres ? 0 : 3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QLatin1String("SALARY_NAME_FIND")), qPrintable(text));
        // The words of both databases are looked for in either plan. TEMP B-TREE and SCAN SALARY
        // are SQLite's for a sort and a full read, Sort and Seq Scan are PostgreSQL's.
        for (const char* costly : {"TEMP B-TREE", "Sort", "SCAN SALARY", "Seq Scan"})
            QVERIFY2(!text.contains(QLatin1String(costly)), qPrintable(text));
    }
}

}  // namespace

// Runs the suite for one backend and gives 0 when every test passed.
int runFindTests(Backend backend, int argc, char** argv) {
    StoreFindTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_find.moc"
