#include "forms/salary/salary_form.h"
#include "host/services.h"
#include "model/test_stores.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace salary;
using model::testing::Backend;

// A change stored through a second connection reaches the viewing form within the
// refresh interval, on each backend.
class TestChangesElsewhereBackends : public model::testing::StoreTestCase {
    Q_OBJECT
public:
    explicit TestChangesElsewhereBackends(Backend backend) : StoreTestCase(backend) {}

private slots:
    void anotherConnectionsChangeIsShown() {
        const QString location = newLocation();
        auto store = model::testing::openStore(location);
        QVERIFY(store);
        QVERIFY(store->apply({model::testing::inserted(model::testing::row(model::TableId::Salary, "Baker",
                                                                           {{"POSITION", "Clerk"}}))})
                    .ok());
        host::services().setInfoHandler([](const QString& t, const QString& m) { QFAIL(qPrintable(t + ": " + m)); });
        host::FormHost formHost(location, SALARY_FORMS_DIR);
        auto form = forms::createSalaryForm(formHost, *store, forms::viewingVariant());
        form->setRefreshInterval(100);
        QVERIFY(form->open());
        form->show();
        auto* position = form->objectAs<QLineEdit>("POSITION");
        QCOMPARE(position->text(), QString("Clerk"));

        auto other = model::testing::openStore(location);
        const auto row = *other->employeeNamed("Baker");
        auto changed = row;
        changed.setValue("POSITION", "Payroll clerk");
        QVERIFY(other->apply({model::testing::updated(row, changed)}).ok());
        QTRY_COMPARE_WITH_TIMEOUT(position->text(), QString("Payroll clerk"), 3000);
        form.reset();
        host::services().resetHandlers();
    }

    // Employees that come and go before the one shown move its record number; the
    // form reads it again, whether or not the employee shown changed.
    void recordNumberFollowsEmployeesAddedElsewhere() {
        const QString location = newLocation();
        auto store = model::testing::openStore(location);
        QVERIFY(store);
        for (const char* name : {"Adams", "Baker", "Clark"})
            QVERIFY(store->apply({model::testing::inserted(model::testing::row(model::TableId::Salary, name))}).ok());
        host::services().setInfoHandler([](const QString& t, const QString& m) { QFAIL(qPrintable(t + ": " + m)); });
        host::FormHost formHost(location, SALARY_FORMS_DIR);
        auto form = forms::createSalaryForm(formHost, *store, forms::viewingVariant());
        form->setRefreshInterval(100);
        QVERIFY(form->open());
        form->show();
        QTest::keyClick(form->objectAs<QWidget>("Employee_name"), Qt::Key_End);
        QCOMPARE(form->value("Employee_name").toString(), QString("Clark"));
        QCOMPARE(form->value("Record_Number").toInt(), 3);

        auto other = model::testing::openStore(location);
        QVERIFY(other->apply({model::testing::inserted(model::testing::row(model::TableId::Salary, "Abel")),
                              model::testing::inserted(model::testing::row(model::TableId::Salary, "Bond"))})
                    .ok());
        QTRY_COMPARE_WITH_TIMEOUT(form->value("Record_Number").toInt(), 5, 3000);
        QCOMPARE(form->nRecords(), 5);
        QVERIFY(other->apply({model::testing::deleted(*other->employeeNamed("Adams"))}).ok());
        QTRY_COMPARE_WITH_TIMEOUT(form->value("Record_Number").toInt(), 4, 3000);
        QCOMPARE(form->nRecords(), 4);
        QCOMPARE(form->value("Employee_name").toString(), QString("Clark"));
        form.reset();
        host::services().resetHandlers();
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (const Backend b : {Backend::Sqlite, Backend::Postgres}) {
        TestChangesElsewhereBackends test(b);
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "test_changes_elsewhere_backends.moc"
