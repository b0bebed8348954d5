/*
 * Pins down how stored values turn into shown text: format names are looked up, then a table of
 * values runs through formatValue in the US locale. Blank, zero, negative and half-way values each
 * have rows, since they are the easiest to get wrong. Later tests pass a German locale directly
 * and turn date pictures into input masks.
 */
#include "host/formats.h"

#include <QtTest>

using namespace salary::host;

// Every display format with every kind of value it meets, in the locale in force.
class TestFormats : public QObject {
    Q_OBJECT
private slots:
    // formatValue is mostly called here without a locale and then follows the default one, so the
    // expected texts hold only with this setting.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void formatsByName() {
        const QStringList names{"Windows #", "mm/dd/yy", "Windows $", "Windows Short", "True/False", "General", "Integer"};
        for (const QString& name : names)
            QVERIFY2(displayFormatNamed(name).has_value(), qPrintable(name));
        // Names are matched without regard to case, and an unknown name gives an empty optional,
        // not a fallback format.
        QCOMPARE(displayFormatNamed("windows $"), std::optional(DisplayFormat::WindowsCurrency));
        QVERIFY(!displayFormatNamed("Windows %").has_value());
    }

    void valueAsShown_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // An invalid QVariant stands for a blank field. Each format must show it as empty text,
        // while a stored 0.0 is shown as "$0.00" or "0".
        const QVariant blank;
        const QDate day(1998, 3, 16);
        QTest::newRow("$ amount") << "Windows $" << QVariant(13200.0) << "$13,200.00";
        QTest::newRow("$ cents") << "Windows $" << QVariant(0.5) << "$0.50";
        QTest::newRow("$ zero") << "Windows $" << QVariant(0.0) << "$0.00";
        // A negative amount stands in parentheses without a minus sign; the plain number format
        // further down keeps the minus.
        QTest::newRow("$ negative") << "Windows $" << QVariant(-13200.5) << "($13,200.50)";
        QTest::newRow("$ millions") << "Windows $" << QVariant(1234567.891) << "$1,234,567.89";
        // The decimal rounds, not the binary value just below it.
        QTest::newRow("$ half a cent") << "Windows $" << QVariant(71.445) << "$71.45";
        // The size is rounded and the sign put on afterwards: 1.005 goes to 1.01, so the amount
        // moves away from zero.
        QTest::newRow("$ negative half a cent") << "Windows $" << QVariant(-1.005) << "($1.01)";
        QTest::newRow("$ blank") << "Windows $" << blank << "";
        QTest::newRow("# whole") << "Windows #" << QVariant(3.0) << "3.00";
        QTest::newRow("# grouped, rounded") << "Windows #" << QVariant(1234.567) << "1,234.57";
        QTest::newRow("# fraction") << "Windows #" << QVariant(0.46) << "0.46";
        // In binary 2.675 is slightly less than written, and rounding that value directly would
        // give 2.67.
        QTest::newRow("# half a hundredth") << "Windows #" << QVariant(2.675) << "2.68";
        QTest::newRow("# negative") << "Windows #" << QVariant(-2.5) << "-2.50";
        QTest::newRow("# blank") << "Windows #" << blank << "";
        QTest::newRow("General whole") << "General" << QVariant(12.0) << "12";
        QTest::newRow("General fraction") << "General" << QVariant(0.4567) << "0.4567";
        QTest::newRow("General ungrouped") << "General" << QVariant(13200.0) << "13200";
        QTest::newRow("General zero") << "General" << QVariant(0.0) << "0";
        QTest::newRow("General blank") << "General" << blank << "";
        QTest::newRow("Integer") << "Integer" << QVariant(1234.0) << "1234";
        QTest::newRow("Integer half up") << "Integer" << QVariant(2.5) << "3";
        // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where rounding up
        // would give -2.
        QTest::newRow("Integer negative half") << "Integer" << QVariant(-2.5) << "-3";
        QTest::newRow("Integer of a count") << "Integer" << QVariant(qlonglong(7)) << "7";
        QTest::newRow("Integer blank") << "Integer" << blank << "";
        QTest::newRow("mm/dd/yy") << "mm/dd/yy" << QVariant(day) << "03/16/98";
        QTest::newRow("mm/dd/yy 2001") << "mm/dd/yy" << QVariant(QDate(2001, 12, 1)) << "12/01/01";
        // A date may also arrive as text in year-month-day form and must be read as a date, not
        // shown as it is.
        QTest::newRow("mm/dd/yy stored text") << "mm/dd/yy" << QVariant("1998-03-16") << "03/16/98";
        QTest::newRow("mm/dd/yy blank") << "mm/dd/yy" << blank << "";
        QTest::newRow("Windows Short") << "Windows Short" << QVariant(day) << "3/16/98";
        QTest::newRow("Windows Short blank") << "Windows Short" << blank << "";
        QTest::newRow("True") << "True/False" << QVariant(true) << "True";
        QTest::newRow("False") << "True/False" << QVariant(false) << "False";
        QTest::newRow("True/False blank") << "True/False" << blank << "";
        // Without a format the type of the value decides: text stays as it is, a date gets the
        // mm/dd/yy form and a logical value becomes a word.
        QTest::newRow("no format: text") << "" << QVariant("PFTS") << "PFTS";
        QTest::newRow("no format: date") << "" << QVariant(day) << "03/16/98";
        QTest::newRow("no format: logical") << "" << QVariant(true) << "True";
        QTest::newRow("no format: blank") << "" << blank << "";
    }
    void valueAsShown() {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // An empty name means no format. Any other name in the table must be a known one, because
        // the optional is read without a check.
        const DisplayFormat f = format.isEmpty() ? DisplayFormat::None : *displayFormatNamed(format);
        QCOMPARE(formatValue(f, value), shown);
    }

    // The styles are the locale's, not fixed: another locale shows its own.
    void anotherLocaleShowsItsOwnStyles() {
        const QLocale german(QLocale::German, QLocale::Germany);
        // The euro sign follows a no-break space, U+00A0; an ordinary space in the expected text
        // would not match.
        QCOMPARE(formatValue(DisplayFormat::WindowsCurrency, 13200.0, german), QString("13.200,00\u00a0€"));
        QCOMPARE(formatValue(DisplayFormat::WindowsNumber, 1234.5, german), QString("1.234,50"));
        QCOMPARE(formatValue(DisplayFormat::WindowsShort, QDate(1998, 3, 16), german), QString("16.03.98"));
        // This format is fixed, so even the German locale keeps month first and slashes, unlike
        // Windows Short above.
        QCOMPARE(formatValue(DisplayFormat::MmDdYy, QDate(1998, 3, 16), german), QString("03/16/98"));
    }

    void picturesAsInputMasks() {
        // Each # becomes a 9, which in a Qt input mask requires a digit. The separators are
        // escaped to be taken literally, and ";_" makes the underscore the sign for an empty
        // place.
        QCOMPARE(inputMaskForPicture("##/##/##"), QString("99\\/99\\/99;_"));
        QCOMPARE(inputMaskForPicture("##-##-##"), QString("99\\-99\\-99;_"));
    }
};

// Formatting needs no event loop and no widgets, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestFormats)
#include "test_formats.moc"
