// What a reader process hands back is checked in full before the program uses it.
#include "model/exchange/paradox_layout.h"
#include "model/exchange/table_wire.h"

#include <QtTest>

using namespace salary::exchange::paradox;
namespace L = salary::exchange::paradox::layout;

namespace {

// One field for each of five types, with rows that between them hold text, a date, both logical
// values, numbers, blanks and a bad value.
Table sample() {
    Table t;
    t.codePage = 437;
    t.fields = {{"NAME", L::kAlpha, 4, 0}, {"When", L::kDate, 4, 0}, {"Flag", L::kLogical, 1, 0},
                {"Pay", L::kMoney, 8, 0}, {"Calc", L::kBcd, 17, 2}};
    // The accented letter takes two bytes in UTF-8, so this text is three characters but four
    // bytes long.
    t.rows = {{std::string("Ab\u00E9"), Date{738000}, true, -1.5, 0.25},
              {Blank{}, BadValue{"is no date"}, false, Blank{}, Blank{}}};
    return t;
}

}  // namespace

class TableWireTest : public QObject {
    Q_OBJECT

private slots:
    void readsBackWhatWasWritten() { QVERIFY(deserialize(serialize(sample())) == sample()); }

    void refusesEveryShortenedResult() {
        const std::string bytes = serialize(sample());
        // Tries each proper prefix, from the empty one up to all but the last byte, so a cut at
        // any point must be noticed.
        for (std::size_t size = 0; size < bytes.size(); ++size)
            QVERIFY_THROWS_EXCEPTION(ReadError, deserialize(std::string_view(bytes).substr(0, size)));
    }

    // The field numbers count from 0 in sample(): 0 is NAME, 2 is Flag and 3 is Pay.
    void refusesResultsThatDoNotFitTheirFields_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::newRow("a date in a text field") << 0 << int(L::kDate) << 4;
        QTest::newRow("text in a logical field") << 2 << int(L::kAlpha) << 1;
        QTest::newRow("text longer than its field") << 0 << int(L::kAlpha) << 1;
        QTest::newRow("a number in a field of another type") << 3 << int(L::kShort) << 2;
    }
    void refusesResultsThatDoNotFitTheirFields() {
        QFETCH(int, field);
        QFETCH(int, type);
        QFETCH(int, length);
        Table t = sample();
        // Only the field's description changes and the values stay, so the bytes are well formed
        // but contradict themselves.
        t.fields[static_cast<std::size_t>(field)].typeCode = static_cast<std::uint8_t>(type);
        t.fields[static_cast<std::size_t>(field)].length = length;
        QVERIFY_THROWS_EXCEPTION(ReadError, deserialize(serialize(t)));
    }

    void refusesBytesAfterTheLastValue() {
        // Appends one zero byte, which std::string counts like any other character.
        QVERIFY_THROWS_EXCEPTION(ReadError, deserialize(serialize(sample()) + '\0'));
    }
};

QTEST_GUILESS_MAIN(TableWireTest)
#include "test_table_wire.moc"
