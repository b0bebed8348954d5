// Code page 437 as the C library's converter knows it, both ways.
#include "model/exchange/cp437.h"

#include <QtTest>

#include <iconv.h>

using namespace salary::exchange;

// Runs two converters side by side, the program's own and iconv, so a wrong entry shows up in
// either direction. Where the C library lacks CP437 the comparison is skipped and the last test
// still runs.
class Cp437Test : public QObject {
    Q_OBJECT

private slots:
    void everyByteMatchesTheSystemConverter() {
        iconv_t cd = iconv_open("UTF-8", "CP437");
        if (cd == reinterpret_cast<iconv_t>(-1))
            QSKIP("the C library has no CP437 converter");
        // Starts at 1 because byte 0 has no way back: code point 0 is expected to give no byte.
        for (int b = 1; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[8] = {};
            char* inPtr = &in;
            char* outPtr = out;
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            QVERIFY(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1));
            // iconv lowers outLeft by what it wrote, so a three-byte character leaves 5 and gives
            // a length of 8 - 5 = 3.
            const std::string expected(out, sizeof out - outLeft);
            QCOMPARE(cp437ToUtf8(std::string(1, in)), expected);
            const QString character = QString::fromStdString(expected);
            QCOMPARE(cp437FromCodePoint(character.toUcs4().front()), std::optional<unsigned char>(b));
        }
        iconv_close(cd);
    }

    void charactersOutsideTheCodePageHaveNoByte() {
        QCOMPARE(cp437FromCodePoint(U'\u20AC'), std::nullopt);  // euro sign
        QCOMPARE(cp437FromCodePoint(U'\u00C0'), std::nullopt);  // A grave
        QCOMPARE(cp437FromCodePoint(0), std::nullopt);          // would end the field
    }
};

QTEST_GUILESS_MAIN(Cp437Test)
#include "test_cp437.moc"
