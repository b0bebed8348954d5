// RFC 4180 records: what is read, what is refused, and that writing reads back.
#include "model/exchange/csv.h"

#include <QtTest>

using namespace salary::exchange;
using Records = std::vector<QStringList>;
// Test data columns are kept by meta type, which lets addColumn and QFETCH carry whole lists of
// records.
Q_DECLARE_METATYPE(Records)

class CsvTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Records>("records");
        QTest::newRow("CRLF records") << "a,b\r\nc,d\r\n" << Records{{"a", "b"}, {"c", "d"}};
        QTest::newRow("LF records, no final break") << "a,b\nc,d" << Records{{"a", "b"}, {"c", "d"}};
        QTest::newRow("empty cells") << ",,\r\n" << Records{{"", "", ""}};
        // Inside quotes a doubled quote stands for one, and a comma or CRLF belongs to the cell
        // instead of ending it.
        QTest::newRow("quoted comma, quote and line break")
            << "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n" << Records{{"a,b", "say \"hi\"", "two\r\nlines"}};
        QTest::newRow("quoted empty cell") << "\"\",x\r\n" << Records{{"", "x"}};
        // An empty line gives no record at all, unlike ",,", which gives one of three empty cells.
        QTest::newRow("empty lines skipped") << "a\r\n\r\nb\r\n\r\n" << Records{{"a"}, {"b"}};
        QTest::newRow("spaces kept") << " a , b \r\n" << Records{{" a ", " b "}};
    }
    void reads() {
        QFETCH(QString, text);
        QFETCH(Records, records);
        QString error;
        const auto read = parseCsv(text, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, records);
    }

    // Text comes a block at a time: cut anywhere, it reads as the whole does.
    void readsTextCutAnywhere_data() { reads_data(); }
    void readsTextCutAnywhere() {
        QFETCH(QString, text);
        QFETCH(Records, records);
        // The cut runs from 0 to the full size, so either block may be empty, and it also falls
        // between CR and LF and between the two halves of a doubled quote.
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            Records read;
            CsvParser parser([&](const QStringList& r) {
                read.push_back(r);
                return true;
            });
            QString error;
            // Without a final line break the record "c,d" is known to be complete only once
            // finish() is called.
            QVERIFY2(parser.feed(QStringView(text).left(cut), &error) && parser.feed(QStringView(text).mid(cut), &error) &&
                         parser.finish(&error),
                     qPrintable(error));
            QCOMPARE(read, records);
        }
    }

    void refuses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("quote never closed") << "a\r\n\"b,c\r\nd\r\n" << "line 2: a quoted field is never closed";
        QTest::newRow("text after closing quote") << "\"a\"b,c\r\n" << "line 1: text follows the closing quote";
        QTest::newRow("quote inside a field") << "a,b\r\nc\"d\r\n" << "line 2: a quote inside a field";
        QTest::newRow("line ending in CR alone") << "a,b\r\nc\rd\r\n" << "line 2: a line ends with a carriage return alone";
    }
    void refuses() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!parseCsv(text, &why));
        // Compares the start alone, so a message may go on with more detail.
        QVERIFY2(why.startsWith(error), qPrintable(why));
    }

    void writtenRecordsReadBack() {
        const QStringList fields{"plain", "", "a,b", "quote \" inside", "line\nbreak", " edge ", "½ é"};
        QString error;
        // csvRecord ends its record itself, so two results joined read back as two records.
        const auto read = parseCsv(csvRecord(fields) + csvRecord({"x"}), &error);
        QVERIFY(read);
        QCOMPARE(*read, (Records{fields, {"x"}}));
    }
};

QTEST_GUILESS_MAIN(CsvTest)
#include "test_csv.moc"
