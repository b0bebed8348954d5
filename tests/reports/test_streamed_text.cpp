#include "reports/streamed_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace salary::reports;

// A JSON object written an element at a time comes out as QJsonDocument writes it whole.
class TestStreamedText : public QObject {
    Q_OBJECT

private slots:
    void jsonMatchesTheWholeDocument_data() {
        QTest::addColumn<int>("elements");
        QTest::newRow("empty array") << 0;
        QTest::newRow("one element") << 1;
        QTest::newRow("many, in more than one piece") << 3000;
    }
    void jsonMatchesTheWholeDocument() {
        QFETCH(int, elements);
        const QJsonObject fields{{"report", "test"}, {"a_before", 1.5}, {"z_after", QJsonObject{{"x", true}}}};
        QJsonArray array;
        QByteArray written;
        int pieces = 0;
        const TextSink sink = [&](QByteArrayView utf8) {
            written += utf8;
            ++pieces;
            return true;
        };
        TextPieces out(sink);
        StreamedJsonObject json(fields, "lines", out);
        QVERIFY(json.begin());
        for (int i = 0; i < elements; ++i) {
            // Texts a writer must escape, and one that looks like the array's own key.
            const QJsonObject e{{"NAME", QStringLiteral("\"lines\": [\n Ökö\t%1\\").arg(i)},
                                {"amount", i * 0.25},
                                {"nested", QJsonArray{i, QJsonObject{{"k", "v"}}}}};
            array.append(e);
            QVERIFY(json.element(e));
        }
        QVERIFY(json.end());
        QVERIFY(out.finish());
        QJsonObject whole = fields;
        whole.insert("lines", array);
        QCOMPARE(written, QJsonDocument(whole).toJson(QJsonDocument::Indented));
        QVERIFY(elements < 1000 || pieces > 1);
    }

    void aRefusingSinkStopsTheWriter() {
        const TextSink refuses = [](QByteArrayView) { return false; };
        TextPieces out(refuses);
        QVERIFY(out.add(QStringLiteral("held until a piece is full")));
        QVERIFY(!out.finish());
        QVERIFY(!out.add(QStringLiteral("more")));
    }
};

QTEST_GUILESS_MAIN(TestStreamedText)
#include "test_streamed_text.moc"
