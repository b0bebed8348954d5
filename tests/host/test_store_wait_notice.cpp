#include "host/services.h"
#include "host/store_wait_notice.h"
#include "support/test_store.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using namespace salary;

// A save while another program holds the store's write lock (a batch writing its
// results, an import) waits for it, however long it lasts, and the window says so.
class TestStoreWaitNotice : public QObject {
    Q_OBJECT

private slots:
    void aSaveWaitsForAnotherWriterAndTheWindowSaysSo() {
        testing::TestStore data;
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        host::StoreWaitNotice notice(*data.store, &window);

        auto other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(data.location);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN IMMEDIATE"));

        // Longer than the five seconds a writer used to wait before it gave up.
        bool shownWhileWaiting = false;
        bool waitCursor = false;
        QTimer::singleShot(5500, [&] {
            shownWhileWaiting = notice.isShown();
            waitCursor = host::services().mouseShape() == host::MouseShape::Wait;
            QSqlQuery end(other);
            end.exec("COMMIT");
        });
        auto employee = model::Record::blank(model::TableId::Salary);
        employee.setValue("NAME", "Abbot");
        const auto w = data.store->apply({{model::RowChange::Kind::Insert, {}, employee}});
        QVERIFY2(w.ok(), qPrintable(w.message));
        QVERIFY(data.store->employeeNamed("Abbot"));
        QVERIFY(shownWhileWaiting);
        QVERIFY(waitCursor);
        QTRY_VERIFY(!notice.isShown());
        QCOMPARE(host::services().mouseShape(), host::MouseShape::Arrow);
        other.close();
        other = {};
        QSqlDatabase::removeDatabase("other");
    }
};

QTEST_MAIN(TestStoreWaitNotice)
#include "test_store_wait_notice.moc"
