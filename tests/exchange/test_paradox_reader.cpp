// The Paradox reader on files made with pxlib: values of every type, and files
// damaged byte by byte, each of which must give a clear error and nothing else.
#include "model/exchange/paradox_file.h"
#include "model/exchange/paradox_layout.h"
#include "model/exchange/paradox_reader.h"
#include "model/exchange/pxlib.h"
#include "pxlib_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using namespace salary::exchange::paradox;
using salary::testing::PxField;
namespace L = salary::exchange::paradox::layout;

using Mutation = std::function<void(QByteArray&)>;
// Lets a QVariant hold a Mutation, which QTest::addColumn and QFETCH need to carry a function
// through a test's data table.
Q_DECLARE_METATYPE(Mutation)

namespace {

// Gives a view, not a copy: the array must outlive the span. A temporary passed inside one full
// expression, as in readTable(bytesOf(readAll(path))), lives just long enough.
std::span<const unsigned char> bytesOf(const QByteArray& a) {
    return {reinterpret_cast<const unsigned char*>(a.constData()), static_cast<std::size_t>(a.size())};
}

// Reads the low byte first: 0x20 0x01 gives 0x0120. The casts to unsigned char keep bytes from
// 0x80 up from turning negative and filling the high bits.
unsigned u16At(const QByteArray& a, qsizetype at) {
    return static_cast<unsigned char>(a[at]) | static_cast<unsigned char>(a[at + 1]) << 8;
}
// Overwrites two bytes in place, low byte first, so the file keeps its size. Bits of v above the
// sixteenth are lost.
void setU16(QByteArray& a, qsizetype at, unsigned v) {
    a[at] = static_cast<char>(v & 0xFF);
    a[at + 1] = static_cast<char>(v >> 8);
}
void setU32(QByteArray& a, qsizetype at, quint32 v) {
    setU16(a, at, v & 0xFFFF);
    setU16(a, at + 2, v >> 16);
}
// Blocks are numbered from 1 and follow the header directly, so n must not be 0: the unsigned n -
// 1 would wrap. With a header of 2048 bytes and blocks of 2 KB, block 2 starts at 2048 + 1 * 2 *
// 1024 = 4096.
qsizetype blockAt(const QByteArray& a, unsigned n) {
    return u16At(a, L::kHeaderSize) + (n - 1) * static_cast<unsigned char>(a[L::kBlockKilobytes]) * 1024;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A helper that returns a value can't use QVERIFY, which returns nothing from the function it
    // stands in, so a failure here ends the whole run.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

}  // namespace

// All tests write into one temporary folder that lasts as long as the test object. Each test
// therefore uses file names of its own, while the rows of one test overwrite the same file.
class ParadoxReaderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // NAME A24 and a number: 32-byte records, enough of them for two data blocks.
    QByteArray twoBlockFile() {
        // The damage rows below depend on these figures: 100 records, a text field of 24 bytes and
        // a number of 8, in this order. Changing any of them changes the expected errors, such as
        // "hold 100" or "add up to 33 bytes".
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < 100; ++i)
            rows.push_back({QByteArray("Employee ") + QByteArray::number(i), double(i)});
        const QString path = dir.filePath(QStringLiteral("two-block.db"));
        salary::testing::writePxlibTable(path, {{"NAME", pxfAlpha, 24}, {"Pay", pxfNumber, 8}}, rows);
        return readAll(path);
    }

private slots:
    void readsEveryTypeAsPxlibWroteIt() {
        const QString path = dir.filePath(QStringLiteral("types.db"));
        // 23 + 1 bytes fill the field completely, so the reader can't count on a zero byte to end
        // the text.
        const QByteArray full24 = QByteArray(23, 'x') + '\xAB';  // ends in "½"
        salary::testing::writePxlibTable(
            path,
            {{"NAME", pxfAlpha, 24}, {"When", pxfDate, 4}, {"Flag", pxfLogical, 1}, {"Rate", pxfNumber, 8},
             {"Pay", pxfCurrency, 8}, {"Calc", pxfBCD, 17, 2}},
            {{QByteArray("Ab\x82"), 738000, true, -1.5, 1234.56, QByteArray("-12.34")},
             {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
             {full24, 1, false, 0.0, -0.01, QByteArray("0.00")}});
        // The expected text is UTF-8: byte 0x82 of code page 437 must come back as U+00E9 and 0xAB
        // as U+00BD.
        const Table t = readTable(bytesOf(readAll(path)));
        QCOMPARE(t.codePage, 437);
        QCOMPARE(t.fields.size(), 6u);
        QCOMPARE(t.fields[0], (Field{"NAME", L::kAlpha, 24, 0}));
        QCOMPARE(t.fields[5], (Field{"Calc", L::kBcd, 17, 2}));
        // The second row was written as nulls and must read as Blank, distinct from the false and
        // 0.0 of the third row. The comparison is exact, so the BCD value must become the very
        // double that the literal -12.34 gives.
        const std::vector<std::vector<Cell>> expected{
            {std::string("Ab\u00E9"), Date{738000}, true, -1.5, 1234.56, -12.34},
            {Blank{}, Blank{}, Blank{}, Blank{}, Blank{}, Blank{}},
            {std::string(23, 'x') + "\u00BD", Date{1}, false, 0.0, -0.01, 0.0},
        };
        QVERIFY(t.rows == expected);
    }

    void readsBadValuesAsSuchWithoutFailingTheFile_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("logical neither true nor false") << int(pxfLogical) << 1 << QByteArray("\x85", 1)
                                                        << "neither true nor false";
        // Dates are stored high byte first with the sign bit flipped. 0x8037BADC is thus day
        // 3652316, past 31 December 9999, which is day 3652059; 0x7FFFFFFF in the next row is day
        // -1.
        QTest::newRow("date after 9999") << int(pxfDate) << 4 << QByteArray("\x80\x37\xBA\xDC", 4) << "no date";
        QTest::newRow("date before year 1") << int(pxfDate) << 4 << QByteArray("\x7F\xFF\xFF\xFF", 4) << "no date";
        // With its sign bit flipped back this is 0x7FF0 and zeros, the IEEE infinity. The explicit
        // length is needed because a QByteArray made from a plain literal would stop at the first
        // zero byte.
        QTest::newRow("number not finite") << int(pxfNumber) << 8 << QByteArray("\xFF\xF0\0\0\0\0\0\0", 8)
                                           << "not a finite number";
        QTest::newRow("BCD digit above 9") << int(pxfBCD) << 17
                                           << QByteArray("\xC2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0A", 17)
                                           << "no decimal number";
        // The low bits of the first byte give the number of decimals: 3 here, against the 2 that
        // the field is declared with.
        QTest::newRow("BCD with other decimals") << int(pxfBCD) << 17
                                                 << QByteArray("\xC3\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01", 17)
                                                 << "decimals";
    }
    void readsBadValuesAsSuchWithoutFailingTheFile() {
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = dir.filePath(QStringLiteral("bad-value.db"));
        // pxlib writes a valid file with one blank value, and the bad bytes are then put in its
        // place. The decimals matter only for BCD.
        salary::testing::writePxlibTable(path, {{"V", type, length, type == pxfBCD ? 2 : 0}}, {{QVariant()}});
        QByteArray file = readAll(path);
        // The only field of the only record starts right behind the block header. The replacement
        // is as long as the field, so nothing after it moves.
        file.replace(blockAt(file, 1) + L::kBlockHeaderSize, length, bytes);
        const Table t = readTable(bytesOf(file));
        QCOMPARE(t.rows.size(), 1u);
        const auto* bad = std::get_if<BadValue>(&t.rows[0][0]);
        QVERIFY(bad);
        QVERIFY2(QString::fromStdString(bad->reason).contains(reason), bad->reason.c_str());
    }

    void refusesDamagedFiles_data() {
        QTest::addColumn<Mutation>("damage");
        QTest::addColumn<QString>("error");
        // Each mutation changes the fresh copy of the two-block file that refusesDamagedFiles
        // makes for its row, so damage never adds up between rows.
        const auto cut = [](qsizetype size) { return Mutation([size](QByteArray& f) { f.truncate(size); }); };
        QTest::newRow("empty file") << cut(0) << "too short";
        QTest::newRow("cut inside the common header") << cut(0x40) << "too short";
        QTest::newRow("cut inside the field names") << cut(0x1A0) << "header claims";
        QTest::newRow("cut inside the last block") << Mutation([](QByteArray& f) { f.chop(100); })
                                                   << "past the end of the file";
        QTest::newRow("first block links to itself")
            << Mutation([](QByteArray& f) { setU16(f, blockAt(f, 1) + L::kBlockNext, 1); }) << "returns to block 1";
        // Block 1 already links to block 2, so this closes a loop of two, which a check for a
        // block linking to itself would miss.
        QTest::newRow("two blocks link to each other")
            << Mutation([](QByteArray& f) { setU16(f, blockAt(f, 2) + L::kBlockNext, 1); }) << "returns to block 1";
        QTest::newRow("link past the last block")
            << Mutation([](QByteArray& f) { setU16(f, blockAt(f, 1) + L::kBlockNext, 999); }) << "points to block 999";
        QTest::newRow("first block past the last")
            << Mutation([](QByteArray& f) { setU16(f, L::kFirstBlock, 7); }) << "points to block 7";
        QTest::newRow("more records counted than the blocks hold")
            << Mutation([](QByteArray& f) { setU32(f, L::kRecordCount, 101); }) << "hold 100";
        QTest::newRow("fewer records counted than the blocks hold")
            << Mutation([](QByteArray& f) { setU32(f, L::kRecordCount, 99); }) << "hold more";
        // 0x7FE0 is 32736, or 1023 times the 32-byte record. It lies on a record boundary, so only
        // its size can give it away; the next row tests the opposite case, a small offset of 33
        // that is no multiple of 32.
        QTest::newRow("block claims more records than fit")
            << Mutation([](QByteArray& f) { setU16(f, blockAt(f, 1) + L::kBlockLastRecordOffset, 0x7FE0); })
            << "does not fit records";
        QTest::newRow("block record offset between records")
            << Mutation([](QByteArray& f) { setU16(f, blockAt(f, 1) + L::kBlockLastRecordOffset, 33); })
            << "does not fit records";
        // Each field is described by a type byte and a length byte. Offset 1 is the length of
        // NAME, and 25 + 8 = 33 no longer matches the record size of 32; offsets 2 and 3 are the
        // type and length of Pay.
        QTest::newRow("text field longer than the record")
            << Mutation([](QByteArray& f) { f[L::kDataHeaderEnd + 1] = 25; }) << "add up to 33 bytes";
        QTest::newRow("number field of 7 bytes")
            << Mutation([](QByteArray& f) { f[L::kDataHeaderEnd + 3] = 7; }) << "no valid Paradox field";
        QTest::newRow("unknown type code")
            << Mutation([](QByteArray& f) { f[L::kDataHeaderEnd + 2] = 0x42; }) << "type code 0x42";
        QTest::newRow("record size zero") << Mutation([](QByteArray& f) { setU16(f, L::kRecordSize, 0); })
                                          << "record size of 0";
        QTest::newRow("record size larger than a block")
            << Mutation([](QByteArray& f) { setU16(f, L::kRecordSize, 0xFFFF); }) << "record size of 65535";
        QTest::newRow("block size zero") << Mutation([](QByteArray& f) { f[L::kBlockKilobytes] = 0; })
                                         << "block size of 0";
        QTest::newRow("header larger than the file")
            << Mutation([](QByteArray& f) { setU16(f, L::kHeaderSize, 0xF000); }) << "header claims";
        QTest::newRow("no fields") << Mutation([](QByteArray& f) { setU16(f, L::kFieldCount, 0); }) << "0 fields";
        QTest::newRow("more fields than were described")
            << Mutation([](QByteArray& f) {
                   // The two real fields take the first 4 bytes of the descriptions. Zeroing what
                   // follows makes the third field read as type 0x00, whatever the header held
                   // there.
                   setU16(f, L::kFieldCount, 255);
                   f.replace(L::kDataHeaderEnd + 4, 100, QByteArray(100, '\0'));
               })
            << "type code 0x00";
        QTest::newRow("field names without their end")
            << Mutation([](QByteArray& f) {
                   // Everything from the first name to the end of the header becomes 'N', so no
                   // zero byte is left to end a name.
                   const qsizetype names = f.indexOf("NAME");
                   f.replace(names, u16At(f, L::kHeaderSize) - names,
                             QByteArray(u16At(f, L::kHeaderSize) - names, 'N'));
               })
            << "does not end inside the header";
        QTest::newRow("password-protected") << Mutation([](QByteArray& f) { setU32(f, L::kEncryption2, 0x1234); })
                                            << "password-protected";
        QTest::newRow("primary index file") << Mutation([](QByteArray& f) { f[L::kFileType] = 1; })
                                            << "not a Paradox table";
        QTest::newRow("unknown file version") << Mutation([](QByteArray& f) { f[L::kFileVersion] = 99; })
                                              << "unknown Paradox file version";
    }
    void refusesDamagedFiles() {
        QFETCH(Mutation, damage);
        QFETCH(QString, error);
        QByteArray file = twoBlockFile();
        // Shows that a later error comes from the damage and not from the fixture.
        QVERIFY(readTable(bytesOf(file)).rows.size() == 100);  // intact, it reads
        damage(file);
        try {
            readTable(bytesOf(file));
            // Reached only if readTable didn't throw. Only ReadError is caught, so an exception of
            // another type fails the test too.
            QFAIL("a damaged file was read");
        } catch (const ReadError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    // Every prefix of a valid file, byte by byte: each is an error, none a crash.
    void refusesEveryTruncation() {
        const QByteArray file = twoBlockFile();
        // Steps by one byte below 0x300 (768), then by 97, to 865, 962 and so on, which varies
        // where in a record or block the cut falls. The full size is left out, since that file is
        // valid.
        for (qsizetype size = 0; size < file.size(); size += size < 0x300 ? 1 : 97) {
            bool refused = false;
            try {
                readTable(bytesOf(file.left(size)));
            } catch (const ReadError&) {
                refused = true;
            }
            QVERIFY2(refused, qPrintable(QStringLiteral("a file cut to %1 bytes was read").arg(size)));
        }
    }

    void childProcessGivesTheSameTable() {
        const QString path = dir.filePath(QStringLiteral("child.db"));
        const QByteArray file = twoBlockFile();
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes the buffered bytes, so that readTableFile finds the whole file on disk.
        out.close();
        const auto result = readTableFile(QFile::encodeName(path).toStdString());
        QVERIFY2(result.table, result.error.c_str());
        // The table read in process from the same bytes is the measure: nothing may be lost or
        // changed on the way back.
        QVERIFY(*result.table == readTable(bytesOf(file)));
    }

    // Found by the fuzzer: a name of code page 437 box characters triples in UTF-8.
    void longFieldNamesOfUpperHalfCharactersPassTheHandOver() {
        // Byte 0xB0 is U+2591, three bytes in UTF-8: the 40 characters of the name become 120
        // bytes and the 4 of the value 12. Limits on the field's stored length must not be applied
        // to the converted text.
        const std::string name(40, '\xB0');
        const QString path = dir.filePath(QStringLiteral("long-name.db"));
        salary::testing::writePxlibTable(path, {{name.c_str(), pxfAlpha, 4}}, {{QByteArray("\xB0\xB0\xB0\xB0")}});
        const auto result = readTableFile(QFile::encodeName(path).toStdString());
        QVERIFY2(result.table, result.error.c_str());
        QCOMPARE(result.table->fields[0].name.size(), 120u);
        QCOMPARE(std::get<std::string>(result.table->rows[0][0]).size(), 12u);  // full text field, too
    }

    void childProcessReportsFilesItCannotRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "missing.db" << "cannot be opened";
        QTest::newRow("a folder") << "folder.db" << "not a regular file";
        // Opening a FIFO for reading normally waits for a writer, so a reader that did this would
        // hang here instead of failing.
        QTest::newRow("a FIFO no one writes") << "fifo.db" << "not a regular file";
        QTest::newRow("damaged") << "damaged.db" << "returns to block 1";
    }
    void childProcessReportsFilesItCannotRead() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        const QString path = dir.filePath(name);
        // All the files are set up again for each row. From the second row on the folder and the
        // FIFO exist already, so these two calls fail without harm and their results are not
        // checked; missing.db is never created.
        QDir(dir.path()).mkdir(QStringLiteral("folder.db"));
        mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.db"))).constData(), 0600);
        QByteArray damaged = twoBlockFile();
        // Same loop as in refusesDamagedFiles, here to see that the reader's own message arrives
        // in result.error.
        setU16(damaged, blockAt(damaged, 1) + L::kBlockNext, 1);
        QFile d(dir.filePath(QStringLiteral("damaged.db")));
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(damaged);
        d.close();
        const auto result = readTableFile(QFile::encodeName(path).toStdString());
        QVERIFY(!result.table);
        QVERIFY2(QString::fromStdString(result.error).contains(error), result.error.c_str());
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ParadoxReaderTest)
#include "test_paradox_reader.moc"
