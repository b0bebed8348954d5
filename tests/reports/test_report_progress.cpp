/*
 * Cancels the building of the cost and due reports and the painting of a long document through
 * their progress callbacks. A callback gets how far the work is and how much there is, and its
 * false answer must make the call return false. The tests record what the callbacks were told, to
 * show that the work ended there.
 */
#include "reports/cost_report.h"
#include "reports/due_report.h"
#include "reports/page_painting.h"
#include "support/test_store.h"

#include <QPdfWriter>
#include <QtTest>

using namespace salary;

// Long work tells how far it got, and stops when told to.
class TestReportProgress : public QObject {
    Q_OBJECT

private slots:
    void readingStopsWhenCancelled() {
        testing::TestStore data;
        for (const char* name : {"A", "B", "C"})
            data.addEmployee(name);
        std::vector<std::pair<qint64, qint64>> steps;
        const auto cancelAtOnce = [&steps](qint64 done, qint64 of) {
            steps.push_back({done, of});
            return false;
        };
        QString error;
        reports::CostReport cost;
        QVERIFY(!reports::buildCostReport(*data.store,
                                          reports::CostRequest::yearTo(QDate(1998, 3, 16), reports::CostDepth::Fund),
                                          &cost, &error, cancelAtOnce));
        QCOMPARE(error, QString("The report was cancelled."));
        // The one call came with all three employees counted, 3 of 3, and no other followed the
        // refusal.
        QCOMPARE(steps, (std::vector<std::pair<qint64, qint64>>{{3, 3}}));
        reports::DueReport due;
        QVERIFY(!reports::buildDueReport(*data.store, QDate(1998, 3, 16), 90, &due, &error, cancelAtOnce));
        // The same store and report object go through when the callback agrees, so a cancelled run
        // does not hinder a later one.
        QVERIFY(reports::buildDueReport(*data.store, QDate(1998, 3, 16), 90, &due, &error,
                                        [](qint64, qint64) { return true; }));
    }

    void paintingStopsWhenCancelled() {
        reports::PageTable table{{{"Row", false}}, {}};
        for (int i = 0; i < 300; ++i)
            table.rows.push_back({{QString::number(i)}});
        const reports::PageDocument doc{"Long", "", QDate(1998, 3, 16), {{QString(), table}}};
        QTemporaryDir dir;
        // Declared after dir, so the writer is destroyed first and lets go of its file before the
        // folder is removed.
        QPdfWriter pdf(dir.filePath("long.pdf"));
        QList<int> pages;
        QVERIFY(!reports::paintDocument(doc, &pdf, QLocale::c(), [&pages](int page, int of) {
            // Each call adds two numbers, the page and the page count, so the list ends as 1, n,
            // 2, n.
            pages << page << of;
            return page < 2;
        }));
        QCOMPARE(pages.size(), 4);  // pages 1 and 2 were started, of the same count
        QCOMPARE(pages[0], 1);
        QCOMPARE(pages[2], 2);
        // With only two pages, stopping at page 2 would not show that anything was left unpainted.
        QVERIFY(pages[1] > 2);
        QCOMPARE(pages[1], pages[3]);
    }
};

QTEST_MAIN(TestReportProgress)
#include "test_report_progress.moc"
