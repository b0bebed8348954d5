/*
 * Writes small made-up tables to PDF files in a temporary folder and checks what the Poppler tools
 * read out of them. table() builds the document, writePdf() turns it into a file, and pdfText()
 * and pdfInfo() run pdftotext and pdfinfo on that file. The tools must be on the path, or the
 * helpers return empty text and the checks fail. Each test writes to a file name of its own, as
 * the folder is shared by the whole class.
 */
#include "reports/amounts.h"
#include "reports/page_painting.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace salary::reports;

// Pages as they come out of the PDF writer, read back with pdftotext.
class TestPageDocument : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The options in more go before the file name, for instance -f and -l to read a single page.
    // The final "-" sends the text to standard output, and -layout keeps the cells of one row on
    // one line, which the checks on whole lines need.
    static QString pdfText(const QString& file, const QStringList& more = {}) {
        QProcess p;
        p.start("pdftotext", more + QStringList{"-layout", file, "-"});
        // This is also false when the program could not be started. The warning then explains the
        // empty text on which the caller's check fails.
        if (!p.waitForFinished(30000))
            qWarning("pdftotext did not finish");
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString pdfInfo(const QString& file) {
        QProcess p;
        p.start("pdfinfo", {file});
        if (!p.waitForFinished(30000))
            qWarning("pdfinfo did not finish");
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The amounts are in cents: row 1 gets 100 and shows $1.00, row 150 gets 15000 and shows
    // $150.00. They become US text here, so the locale given to writePdf does not change them.
    // Only the first row takes wideCell.
    static PageDocument table(int rows, const QString& wideCell = {}) {
        PageTable t{{{"Name", false}, {"Note", false}, {"Amount", true}}, {}};
        for (int i = 0; i < rows; ++i)
            t.rows.push_back({{QStringLiteral("Row %1").arg(i + 1), i == 0 ? wideCell : QString(),
                               moneyText(100 * (i + 1), QLocale(QLocale::English, QLocale::UnitedStates))}});
        return {"A test report", "Fiscal year 10/1/1997 to 9/30/1998", QDate(1998, 3, 16), {{"Rows", std::move(t)}}};
    }

private slots:
    void paperFollowsTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("size");
        QTest::newRow("en_US") << "en_US" << "letter";
        QTest::newRow("en_CA") << "en_CA" << "letter";
        QTest::newRow("de_DE") << "de_DE" << "A4";
        QTest::newRow("en_GB") << "en_GB" << "A4";
        QTest::newRow("C") << "C" << "A4";
    }
    void paperFollowsTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, size);
        const QString file = dir.filePath(locale + ".pdf");
        QString error;
        QVERIFY(writePdf(table(3), file, QLocale(locale), &error));
        // pdfinfo puts the paper's name in parentheses after its measures. The dot does not match
        // a line break, so the name must stand on the "Page size" line itself.
        QVERIFY2(pdfInfo(file).contains(QRegularExpression("Page size:.*\\(" + size + "\\)")), qPrintable(pdfInfo(file)));
    }

    void everyPageHasTheHeaderTheColumnHeadingsAndItsNumber() {
        const QString file = dir.filePath("long.pdf");
        QString error;
        QVERIFY(writePdf(table(150), file, QLocale(QLocale::English, QLocale::UnitedStates), &error));
        const QString info = pdfInfo(file);
        // With no match the captured text is empty and toInt() gives 0, so the check below fails
        // and prints what pdfinfo said.
        const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
        QVERIFY2(pages >= 2, qPrintable(info));
        for (int page = 1; page <= pages; ++page) {
            // The same number for first and last page reads that page alone, so a heading found on
            // another page cannot satisfy the check.
            const QString text = pdfText(file, {"-f", QString::number(page), "-l", QString::number(page)});
            for (const QString& expected : {QStringLiteral("A test report"), QStringLiteral("Made 3/16/1998"),
                                            QStringLiteral("Fiscal year 10/1/1997 to 9/30/1998"),
                                            QStringLiteral("Amount"),
                                            QStringLiteral("Page %1 of %2").arg(page).arg(pages)})
                QVERIFY2(text.contains(expected), qPrintable(QString("page %1: %2").arg(page).arg(expected)));
        }
        const QString all = pdfText(file);
        QVERIFY(all.contains("Row 150"));
        QVERIFY(all.contains("$150.00"));
    }

    // A cell wider than the page takes more lines, in the body's type: between words
    // where it has them, between letters where a word alone is too wide.
    void aTableWiderThanThePageWrapsInTheBodyType_data() {
        QTest::addColumn<QString>("wide");
        // END is a separate word that occurs once in the file, so its box can be found among all
        // the words further down.
        QTest::newRow("one long word") << QString("W").repeated(60) + " END";
        QTest::newRow("many words") << QStringList(40, QStringLiteral("word")).join(' ') + " END";
    }
    void aTableWiderThanThePageWrapsInTheBodyType() {
        QFETCH(QString, wide);
        const QString file = dir.filePath("wide.pdf");
        QString error;
        QVERIFY(writePdf(table(2, wide), file, QLocale(QLocale::German, QLocale::Germany), &error));
        const QString text = pdfText(file);
        // Whole, over more than one line, its amount on its first line, the next row after it.
        const qsizetype first = text.indexOf("Row 1"), next = text.indexOf("Row 2");
        QVERIFY2(first >= 0 && next > first, qPrintable(text));
        QString cell = text.mid(first, next - first);
        // The cut runs up to "Row 2", so a row on a single line would hold one line break. Two or
        // more mean that the cell was wrapped.
        QVERIFY2(cell.count('\n') >= 2, qPrintable(text));
        QVERIFY2(cell.section('\n', 0, 0).endsWith("$1.00"), qPrintable(text));
        // With the name, the amount and all white space gone, only the wide cell is left.
        // Comparing it with the input shows that wrapping neither lost nor repeated a letter,
        // wherever the breaks fell.
        cell.remove("Row 1").remove("$1.00").remove(QRegularExpression("\\s"));
        QCOMPARE(cell, QString(wide).remove(' '));
        // Each word as tall as the body's 9 points, not set smaller.
        QProcess boxes;
        boxes.start("pdftotext", {"-bbox", file, "-"});
        QVERIFY(boxes.waitForFinished(30000));
        const QString words = QString::fromUtf8(boxes.readAllStandardOutput());
        // With -bbox each word comes with the edges of its box in points. The captures are the top
        // and bottom edge of END, and their difference is its height.
        const auto end = QRegularExpression("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">END<").match(words);
        QVERIFY2(end.hasMatch(), qPrintable(words));
        QVERIFY2(end.captured(2).toDouble() - end.captured(1).toDouble() >= 9, qPrintable(end.captured(0)));
    }

    void anUnwritableFileIsReported() {
        QString error;
        QVERIFY(!writePdf(table(1), dir.filePath("no/such/folder/x.pdf"), QLocale::c(), &error));
        // The folder does not exist, so the message must carry the system's own text for ENOENT.
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(error));
    }
};

// Painting text needs the fonts that come with a GUI application object, which the guiless and
// appless mains do not create.
QTEST_MAIN(TestPageDocument)
#include "test_page_document.moc"
