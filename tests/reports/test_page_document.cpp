#include "reports/amounts.h"
#include "reports/page_document.h"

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

    static QString pdfText(const QString& file, const QStringList& more = {}) {
        QProcess p;
        p.start("pdftotext", more + QStringList{"-layout", file, "-"});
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
        QVERIFY2(pdfInfo(file).contains(QRegularExpression("Page size:.*\\(" + size + "\\)")), qPrintable(pdfInfo(file)));
    }

    void everyPageHasTheHeaderTheColumnHeadingsAndItsNumber() {
        const QString file = dir.filePath("long.pdf");
        QString error;
        QVERIFY(writePdf(table(150), file, QLocale(QLocale::English, QLocale::UnitedStates), &error));
        const QString info = pdfInfo(file);
        const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
        QVERIFY2(pages >= 2, qPrintable(info));
        for (int page = 1; page <= pages; ++page) {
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

    void aTableWiderThanThePageIsSetSmallerNotCut() {
        const QString wide = QString("W").repeated(60) + " END";
        const QString file = dir.filePath("wide.pdf");
        QString error;
        QVERIFY(writePdf(table(2, wide), file, QLocale(QLocale::German, QLocale::Germany), &error));
        const QString text = pdfText(file);
        // Whole, and apart from the next column on its line.
        QVERIFY2(text.contains(QRegularExpression("Row 1 +" + wide + " +\\$1\\.00\n")), qPrintable(text));
    }

    void anUnwritableFileIsReported() {
        QString error;
        QVERIFY(!writePdf(table(1), dir.filePath("no/such/folder/x.pdf"), QLocale::c(), &error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(error));
    }
};

QTEST_MAIN(TestPageDocument)
#include "test_page_document.moc"
