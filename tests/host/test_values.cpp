/*
 * Checks the conversions between typed or shown text and values: dates, numbers, display formats,
 * rounding, key texts and key names. The table-driven tests pair a _data method, which lists the
 * cases, with a method that runs once per row. Two others go the whole way round, formatting a
 * value and reading the text back. The number tests change the default locale of the whole process
 * and must put US English back, because later tests count on it.
 */
#include "host/formats.h"
#include "host/key_names.h"
#include "host/values.h"

#include <QtTest>

#include <random>

using namespace salary::host;

class TestValues : public QObject {
    Q_OBJECT
private slots:
    // Currency signs and separators follow the default locale, so it is fixed here and the results
    // do not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row brings its own "today", since the century chosen for a two-digit year depends on it
    // and the real clock would change the results.
    void dateVal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("past");  // TwoDigitYear::Past, else NearestToday
        QTest::addColumn<QDate>("expected");  // invalid: refused
        const QDate in1998(1998, 3, 16);
        const QDate in2026(2026, 12, 23);
        QTest::newRow("dashes, four-digit year") << "3-5-1998" << in1998 << false << QDate(1998, 3, 5);
        QTest::newRow("slashes, leading zeros") << "03/05/1998" << in1998 << false << QDate(1998, 3, 5);
        QTest::newRow("98 in 1998") << "06-02-98" << in1998 << false << QDate(1998, 6, 2);
        QTest::newRow("49 in 1998: 49 years back, not 51 ahead") << "1/1/49" << in1998 << false << QDate(1949, 1, 1);
        QTest::newRow("47 in 1998: 49 years ahead, not 51 back") << "1/1/47" << in1998 << false << QDate(2047, 1, 1);
        QTest::newRow("00: 1900 has no February 29") << "2-29-00" << in1998 << false << QDate(2000, 2, 29);
        // Counted from 2026, 2045 is 19 years ahead and 1945 is 81 back, so the nearest year is
        // 2045. The next row asks for the past and gets 1945.
        QTest::newRow("45 in 2026") << "06/15/45" << in2026 << false << QDate(2045, 6, 15);
        QTest::newRow("45 in 2026, past") << "06/15/45" << in2026 << true << QDate(1945, 6, 15);
        QTest::newRow("50 in 2026") << "1/1/50" << in2026 << false << QDate(2050, 1, 1);
        // 1977 lies 49 years back and 2077 51 ahead, so the earlier century wins.
        QTest::newRow("77 in 2026") << "1/1/77" << in2026 << false << QDate(1977, 1, 1);
        // The past rule works by the day, not the year: December 24 is one day after today and
        // falls back to 1926, while December 23, today itself, stays in 2026.
        QTest::newRow("tomorrow, past") << "12/24/26" << in2026 << true << QDate(1926, 12, 24);
        QTest::newRow("today, past") << "12/23/26" << in2026 << true << QDate(2026, 12, 23);
        // A year typed in full is taken as it stands, even where a past date is asked for.
        QTest::newRow("four digits ahead, past") << "1/1/2030" << in2026 << true << QDate(2030, 1, 1);
        // This row and the next are the outermost days accepted; the two after them lie one day
        // outside and are refused.
        QTest::newRow("first day") << "1/1/1900" << in2026 << false << QDate(1900, 1, 1);
        QTest::newRow("last day") << "12/31/2099" << in2026 << false << QDate(2099, 12, 31);
        QTest::newRow("before 1900") << "12/31/1899" << in2026 << false << QDate();
        QTest::newRow("after 2099") << "1/1/2100" << in2026 << false << QDate();
        QTest::newRow("February 29 of a common year") << "2-29-2001" << in1998 << false << QDate();
        QTest::newRow("April 31") << "4-31-1998" << in1998 << false << QDate();
        QTest::newRow("month 13") << "13-5-1998" << in1998 << false << QDate();
        QTest::newRow("mixed separators") << "3-5/1998" << in1998 << false << QDate();
        QTest::newRow("three-digit year") << "3-5-998" << in1998 << false << QDate();
        QTest::newRow("not a date") << "soon" << in1998 << false << QDate();
        // Fits the picture ##-##-## digit by digit, but there is no month 13 and no day 45.
        QTest::newRow("picture 13-45-98") << "13-45-98" << in1998 << false << QDate();
    }
    void dateVal() {
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(bool, past);
        QFETCH(QDate, expected);
        const auto d = salary::model::DateVal(text, today, past ? TwoDigitYear::Past : TwoDigitYear::NearestToday);
        // An invalid expected date means the text must be refused. The value is compared only when
        // there is one, as an empty optional must not be dereferenced.
        QCOMPARE(d.has_value(), expected.isValid());
        if (d)
            QCOMPARE(*d, expected);
    }

    // A date shown in the focused field reads back as itself, every day of the years
    // that may be typed.
    void focusedDatesReadBackAsTheSameDay() {
        const QDate today(2026, 12, 23);
        // Covers 73,049 days, each with both pictures.
        for (QDate d(1900, 1, 1); d.year() <= 2099; d = d.addDays(1)) {
            for (const QString& picture : {QString(), QStringLiteral("##-##-##")}) {
                const QString shown = focusedText(DisplayFormat::MmDdYy, d, picture);
                QCOMPARE(salary::model::DateVal(shown, today), std::optional(d));
            }
        }
        // The focused text shows four year digits although the format and the picture have two.
        // Shown as 06/15/45, this date would read back in 2026 as 2045.
        QCOMPARE(focusedText(DisplayFormat::MmDdYy, QDate(1945, 6, 15)), QString("06/15/1945"));
        QCOMPARE(focusedText(DisplayFormat::MmDdYy, QDate(1945, 6, 15), "##-##-##"), QString("06-15-1945"));
        QCOMPARE(focusedText(DisplayFormat::WindowsCurrency, 5.0), QString("$5.00"));
        // In a Qt input mask 9 is a required digit and 0 an optional one, so the year takes two to
        // four digits. The backslashes keep the slashes literal, and the part after the semicolon
        // sets the blank character.
        QCOMPARE(fullYearInputMask("##/##/##"), QString("99\\/99\\/9900;_"));
    }

    void numVal_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "en_US" << "110.45" << true << 110.45;
        QTest::newRow("grouped currency") << "en_US" << "$13,200.00" << true << 13200.0;
        QTest::newRow("groups of three") << "en_US" << "1,234,567.5" << true << 1234567.5;
        QTest::newRow("negative") << "en_US" << "-2.5" << true << -2.5;
        QTest::newRow("negative grouped") << "en_US" << "-1,234" << true << -1234.0;
        // Brackets mark a negative amount, the way the currency format shows it. Brackets and a
        // minus sign together are refused further down.
        QTest::newRow("negative amount as shown") << "en_US" << "($5.00)" << true << -5.0;
        QTest::newRow("no whole part") << "en_US" << ".5" << true << 0.5;
        QTest::newRow("exponent") << "en_US" << "1e17" << true << 1e17;
        // A group separator must stand before exactly three digits. Dropping it without that check
        // would turn "2,5" into 25.
        QTest::newRow("comma as decimal separator") << "en_US" << "2,5" << false << 0.0;
        QTest::newRow("group of two") << "en_US" << "12,34.5" << false << 0.0;
        QTest::newRow("group of four") << "en_US" << "1,2345" << false << 0.0;
        QTest::newRow("leading group separator") << "en_US" << ",500" << false << 0.0;
        QTest::newRow("group separator in the fraction") << "en_US" << "1.234,5" << false << 0.0;
        QTest::newRow("doubly negative") << "en_US" << "(-5)" << false << 0.0;
        QTest::newRow("letters") << "en_US" << "12a" << false << 0.0;
        // Beyond the range of a double, so it is refused and not returned as infinity.
        QTest::newRow("infinity") << "en_US" << "1e999" << false << 0.0;
        QTest::newRow("empty") << "en_US" << "" << false << 0.0;
        QTest::newRow("de: comma") << "de_DE" << "2,5" << true << 2.5;
        QTest::newRow("de: grouped") << "de_DE" << "1.234,5" << true << 1234.5;
        QTest::newRow("de: currency") << "de_DE" << "13.200,00\u00a0€" << true << 13200.0;
        QTest::newRow("de: point as decimal separator") << "de_DE" << "2.5" << false << 0.0;
        QTest::newRow("de: en_US grouping") << "de_DE" << "1,234.5" << false << 0.0;
        // French numbers are grouped with spaces. The ordinary, the no-break and the narrow
        // no-break space all count, even mixed in one number, but only at places where a group
        // ends.
        QTest::newRow("fr: ordinary space") << "fr_FR" << "1 234,56" << true << 1234.56;
        QTest::newRow("fr: no-break space") << "fr_FR" << "1\u00a0234,56" << true << 1234.56;
        QTest::newRow("fr: narrow no-break space") << "fr_FR" << "1\u202f234,56" << true << 1234.56;
        QTest::newRow("fr: spaces of two kinds") << "fr_FR" << "1 234\u00a0567,5" << true << 1234567.5;
        QTest::newRow("fr: currency") << "fr_FR" << "13 200,00 €" << true << 13200.0;
        QTest::newRow("fr: space out of place") << "fr_FR" << "12 34,5" << false << 0.0;
        QTest::newRow("fr: point as decimal separator") << "fr_FR" << "2.5" << false << 0.0;
        QTest::newRow("en: space is no group separator") << "en_US" << "1 234.56" << false << 0.0;
        QTest::newRow("de: space is no group separator") << "de_DE" << "1 234,56" << false << 0.0;
    }
    void numVal() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        // The row's locale is in force for the one call and is put back before the checks, because
        // a failing QCOMPARE returns from the method at once and would leave it set for the next
        // tests.
        QLocale::setDefault(QLocale(locale));
        const auto n = NumVal(text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(n.has_value(), ok);
        if (n)
            QCOMPARE(*n, expected);
    }

    // What a field shows reads back as the value it shows, in either convention.
    void shownNumbersReadBackExactly() {
        // The fixed seed repeats the same values on every run, so a failure can be reproduced.
        std::mt19937_64 rng(2025);
        // Amounts up to 1,000,000,000,000.00 either way. That is 15 significant digits at most, as
        // many as a double carries through decimal text and back.
        std::uniform_int_distribution<qint64> cents(-100'000'000'000'000, 100'000'000'000'000);
        for (const char* name : {"en_US", "de_DE"}) {
            const QLocale locale(QString::fromLatin1(name));
            QLocale::setDefault(locale);
            for (int i = 0; i < 20'000; ++i) {
                // The first 2,000 rounds go through every cent from -10.00 to 9.99, which takes in
                // zero and the change of sign; the other 18,000 are random.
                const double value = static_cast<double>(i < 2'000 ? i - 1'000 : cents(rng)) / 100.0;
                for (DisplayFormat f : {DisplayFormat::WindowsCurrency, DisplayFormat::WindowsNumber, DisplayFormat::General}) {
                    const QString shown = formatValue(f, value, locale);
                    const auto read = NumVal(shown);
                    // Compares with == on purpose, since QCOMPARE allows doubles a small
                    // difference.
                    QVERIFY2(read && *read == value, qPrintable(QStringLiteral("%1 %2").arg(name, shown)));
                }
            }
        }
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void strValGivesTheNumberAsDecimalText() {
        // The text has no group separators, and a whole number such as 13090.0 has no decimal
        // point.
        QCOMPARE(StrVal(5), QString("5"));
        QCOMPARE(StrVal(0.46), QString("0.46"));
        QCOMPARE(StrVal(13090.0), QString("13090"));
    }

    void roundsHalvesAwayFromZero() {
        // Qualified to keep it apart from the C library's round(), which takes no number of
        // places.
        QCOMPARE(salary::host::round(0.455, 2), 0.46);
        QCOMPARE(salary::host::round(-0.455, 2), -0.46);
        QCOMPARE(salary::host::round(110.456, 2), 110.46);
        QCOMPARE(salary::host::round(71.445, 2), 71.45);  // the double lies just below 71.445
        // The double nearest to 1.005 lies just below it, so multiplying by 100 and rounding would
        // give 1.00. The decimal value as written is what counts.
        QCOMPARE(salary::host::round(1.005, 2), 1.01);
    }

    void sendKeysText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // A leading % stands for Alt and ^ for Ctrl, and braces hold the name of a key, in either
        // case of letters.
        QTest::newRow("undo") << "%{backspace}" << int(Qt::Key_Backspace) << int(Qt::AltModifier);
        QTest::newRow("insert") << "{INSERT}" << int(Qt::Key_Insert) << int(Qt::NoModifier);
        QTest::newRow("delete") << "^{DELETE}" << int(Qt::Key_Delete) << int(Qt::ControlModifier);
    }
    void sendKeysText() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Starts as false, so the parser has to report success itself.
        bool ok = false;
        const auto strokes = parseKeyText(text, &ok);
        QVERIFY(ok);
        // Must come before strokes[0] is read: on failure QCOMPARE leaves the method.
        QCOMPARE(strokes.size(), std::size_t(1));
        QCOMPARE(strokes[0].key, key);
        QCOMPARE(int(strokes[0].modifiers), modifiers);
    }

    void virtualKeyNames() {
        // Page Up and Page Down have the Windows names PRIOR and NEXT, so these names cannot be
        // derived from Qt's.
        QCOMPARE(virtualKeyName(Qt::Key_PageUp), QString("VK_PRIOR"));
        QCOMPARE(virtualKeyName(Qt::Key_PageDown), QString("VK_NEXT"));
        QCOMPARE(virtualKeyName(Qt::Key_Home), QString("VK_HOME"));
        QCOMPARE(virtualKeyName(Qt::Key_End), QString("VK_END"));
        QCOMPARE(virtualKeyName(Qt::Key_F9), QString("VK_F9"));
        QCOMPARE(virtualKeyName(Qt::Key_F1), QString("VK_F1"));
    }
};

// Runs without an application object, which none of these conversions needs.
QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
