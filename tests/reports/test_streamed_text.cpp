/*
 * Writes a JSON object piece by piece and compares the bytes with those of QJsonDocument for the
 * same content. StreamedJsonObject gets the plain fields and the names of its arrays and writes
 * through TextPieces, which gathers text and hands it to a sink. The calls go in a fixed order:
 * begin(), the elements of one array, nextArray(), those of the next, end(), and finally finish()
 * on the pieces.
 */
#include "reports/streamed_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace salary::reports;

// A JSON object whose arrays are written an element at a time comes out as
// QJsonDocument writes it whole.
class TestStreamedText : public QObject {
    Q_OBJECT

private slots:
    void jsonMatchesTheWholeDocument_data() {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("moreElements");  // of a second array
        QTest::newRow("empty array") << 0 << 0;
        QTest::newRow("one element") << 1 << 0;
        QTest::newRow("many, in more than one piece") << 3000 << 0;
        QTest::newRow("second array after an empty one") << 0 << 2;
        QTest::newRow("two arrays") << 2 << 1;
    }
    void jsonMatchesTheWholeDocument() {
        QFETCH(int, elements);
        QFETCH(int, moreElements);
        // QJsonObject sorts its keys, so the arrays fall among the fields: a_before, lines,
        // m_more, report, z_after. The writer has to put fields out both before and after its
        // arrays.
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
        StreamedJsonObject json(fields, QStringList{"lines", "m_more"}, out);
        QVERIFY(json.begin());
        for (int i = 0; i < elements; ++i) {
            // Texts a writer must escape, and one that looks like the array's own key.
            const QJsonObject e{{"NAME", QStringLiteral("\"lines\": [\n Ökö\t%1\\").arg(i)},
                                {"amount", i * 0.25},
                                {"nested", QJsonArray{i, QJsonObject{{"k", "v"}}}}};
            array.append(e);
            QVERIFY(json.element(e));
        }
        // Called even when the first array got no elements, which must still come out as an empty
        // array.
        QVERIFY(json.nextArray());
        QJsonArray more;
        for (int i = 0; i < moreElements; ++i) {
            const QJsonObject e{{"more", i}};
            more.append(e);
            QVERIFY(json.element(e));
        }
        QVERIFY(json.end());
        QVERIFY(out.finish());
        QJsonObject whole = fields;
        whole.insert("lines", array);
        whole.insert("m_more", more);
        QCOMPARE(written, QJsonDocument(whole).toJson(QJsonDocument::Indented));
        // Only the long case has to arrive in several pieces; a short text may come in one.
        QVERIFY(elements < 1000 || pieces > 1);
    }

    void aRefusingSinkStopsTheWriter() {
        const TextSink refuses = [](QByteArrayView) { return false; };
        TextPieces out(refuses);
        // The sink has not been called yet, so the refusal does not show here. It shows at
        // finish(), which hands the held text over, and from then on add() fails as well.
        QVERIFY(out.add(QStringLiteral("held until a piece is full")));
        QVERIFY(!out.finish());
        QVERIFY(!out.add(QStringLiteral("more")));
    }
};

QTEST_GUILESS_MAIN(TestStreamedText)
#include "test_streamed_text.moc"
