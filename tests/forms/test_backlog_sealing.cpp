#include "model/audit_chain.h"
#include "support/form_driver.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace salary;

// Entries another writer left unsealed do not hold the viewing form up: it opens,
// stores the arrival's computed result and moves between records at once, and the
// window seals the backlog afterwards, a batch each turn of the event loop.
class TestBacklogSealing : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<model::Store> shell;  // a writer that tells the triggers nothing

    qint64 unsealed() const {
        QSqlQuery q(shell->database());
        if (!q.exec("SELECT count(*) FROM \"SALARY_CHANGE_LOG\" WHERE \"SEAL\" IS NULL") || !q.next())
            qFatal("cannot count the unsealed entries: %s", qPrintable(q.lastError().text()));
        return q.value(0).toLongLong();
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Abbot");
        f->data.addEmployee("Baker");
        shell = f->data.open();
    }
    void cleanup() {
        shell.reset();
        f.reset();
    }

    void theViewingFormIsUsableWhileTheBacklogIsSealed() {
        QSqlQuery q(shell->database());
        QVERIFY2(q.exec("INSERT INTO \"SALARY\" (\"NAME\") WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                        "SELECT n + 1 FROM c WHERE n < 50000) SELECT 'E' || n FROM c"),
                 qPrintable(q.lastError().text()));
        QCOMPARE(unsealed(), 50000);

        f->open();
        const testing::FormDriver user{*f};
        QCOMPARE(user.field("Employee_name")->text(), QString("Abbot"));
        QVERIFY(!shell->employeeNamed("Abbot")->value("WorkYearCalc").isNull());  // the arrival's result
        QVERIFY(unsealed() > 0);
        user.click("Next_Record");
        QCOMPARE(user.field("Employee_name")->text(), QString("Baker"));
        QVERIFY(unsealed() > 0);

        QTRY_COMPARE_WITH_TIMEOUT(unsealed(), 0, 60'000);
        QString error;
        const auto chain = model::checkChain(shell->database(), {}, &error);
        QVERIFY2(chain, qPrintable(error));
        QVERIFY(chain->intact());
        QVERIFY(f->infos.isEmpty());
    }
};

QTEST_MAIN(TestBacklogSealing)
#include "test_backlog_sealing.moc"
