#include "host/formats.h"
#include "host/key_names.h"
#include "host/values.h"

#include <QtTest>

using namespace salary::host;

class TestValues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void dateVal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");  // invalid: refused
        QTest::newRow("dashes, four-digit year") << "3-5-1998" << QDate(1998, 3, 5);
        QTest::newRow("slashes, leading zeros") << "03/05/1998" << QDate(1998, 3, 5);
        QTest::newRow("two-digit year 98 is 1998") << "06-02-98" << QDate(1998, 6, 2);
        QTest::newRow("two-digit year 49 is 2049") << "1/1/49" << QDate(2049, 1, 1);
        QTest::newRow("two-digit year 50 is 1950") << "1/1/50" << QDate(1950, 1, 1);
        QTest::newRow("two-digit year 00 is 2000") << "2-29-00" << QDate(2000, 2, 29);
        QTest::newRow("February 29 of a common year") << "2-29-2001" << QDate();
        QTest::newRow("April 31") << "4-31-1998" << QDate();
        QTest::newRow("month 13") << "13-5-1998" << QDate();
        QTest::newRow("mixed separators") << "3-5/1998" << QDate();
        QTest::newRow("three-digit year") << "3-5-998" << QDate();
        QTest::newRow("not a date") << "soon" << QDate();
        QTest::newRow("picture 13-45-98") << "13-45-98" << QDate();
    }
    void dateVal() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto d = DateVal(text);
        QCOMPARE(d.has_value(), expected.isValid());
        if (d)
            QCOMPARE(*d, expected);
    }

    void numVal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "110.45" << true << 110.45;
        QTest::newRow("grouped currency") << "$13,200.00" << true << 13200.0;
        QTest::newRow("negative") << "-2.5" << true << -2.5;
        QTest::newRow("negative amount as shown") << "($5.00)" << true << -5.0;
        QTest::newRow("doubly negative") << "(-5)" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void numVal() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        const auto n = NumVal(text);
        QCOMPARE(n.has_value(), ok);
        if (n)
            QCOMPARE(*n, expected);
    }

    void strValGivesTheNumberAsDecimalText() {
        QCOMPARE(StrVal(5), QString("5"));
        QCOMPARE(StrVal(0.46), QString("0.46"));
        QCOMPARE(StrVal(13090.0), QString("13090"));
    }

    void roundsHalvesAwayFromZero() {
        QCOMPARE(salary::host::round(0.455, 2), 0.46);
        QCOMPARE(salary::host::round(-0.455, 2), -0.46);
        QCOMPARE(salary::host::round(110.456, 2), 110.46);
        QCOMPARE(salary::host::round(71.445, 2), 71.45);  // the double lies just below 71.445
        QCOMPARE(salary::host::round(1.005, 2), 1.01);
    }

    void sendKeysText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("undo") << "%{backspace}" << int(Qt::Key_Backspace) << int(Qt::AltModifier);
        QTest::newRow("insert") << "{INSERT}" << int(Qt::Key_Insert) << int(Qt::NoModifier);
        QTest::newRow("delete") << "^{DELETE}" << int(Qt::Key_Delete) << int(Qt::ControlModifier);
    }
    void sendKeysText() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        bool ok = false;
        const auto strokes = parseKeyText(text, &ok);
        QVERIFY(ok);
        QCOMPARE(strokes.size(), std::size_t(1));
        QCOMPARE(strokes[0].key, key);
        QCOMPARE(int(strokes[0].modifiers), modifiers);
    }

    void virtualKeyNames() {
        QCOMPARE(virtualKeyName(Qt::Key_PageUp), QString("VK_PRIOR"));
        QCOMPARE(virtualKeyName(Qt::Key_PageDown), QString("VK_NEXT"));
        QCOMPARE(virtualKeyName(Qt::Key_Home), QString("VK_HOME"));
        QCOMPARE(virtualKeyName(Qt::Key_End), QString("VK_END"));
        QCOMPARE(virtualKeyName(Qt::Key_F9), QString("VK_F9"));
        QCOMPARE(virtualKeyName(Qt::Key_F1), QString("VK_F1"));
    }
};

QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
