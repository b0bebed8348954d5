/*
 * Runs the same tests once on SQLite and once on PostgreSQL, with a form on one connection and the
 * change made through another. The helper open() prepares the stores, the host and the form, and
 * otherStores() then plays the second user. Handlers set in the host's services are shared by the
 * whole process, so they are reset after each test. The last test builds its own stores and form,
 * since it needs other employees.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "forms/salary/salary_form.h"
#include "host/services.h"
#include "model/test_stores.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace salary;
using model::testing::Backend;

// A change stored through a second connection reaches the form on each backend: on
// SQLite within the refresh interval, on PostgreSQL by the store's notice alone (the
// interval is then longer than the test).
class TestChangesElsewhereBackends : public model::testing::StoreTestCase {
    Q_OBJECT
public:
    // A backend has to be given, so the usual QtTest main macro cannot build this class and main()
    // below does it.
    explicit TestChangesElsewhereBackends(Backend backend) : StoreTestCase(backend) {}

private:
    QString location_;
    std::unique_ptr<model::Store> store_;
    std::unique_ptr<model::Store> other_;
    std::unique_ptr<host::FormHost> formHost_;
    std::unique_ptr<host::Form> form_;

    host::Form& open(const forms::FormVariant& variant) {
        location_ = newLocation();
        // Both stores are opened at one location but stay separate connections, so a change in one
        // can reach the other only by way of the database.
        store_ = model::testing::openStore(location_);
        other_ = model::testing::openStore(location_);
        // The helper returns a reference, which rules out QVERIFY with its plain return. A failure
        // in the setup therefore ends the whole run.
        if (!store_ || !other_)
            qFatal("no store at the test location");
        const auto baker = model::testing::row(model::TableId::Salary, "Baker", {{"POSITION", "Clerk"}, {"Net_Pay1", 2.0}});
        if (!store_->apply({model::testing::inserted(baker)}).ok())
            qFatal("could not store the employee");
        // No message is expected in these tests, so one that appears is reported as a failure with
        // its text.
        host::services().setInfoHandler([](const QString& t, const QString& m) { QFAIL(qPrintable(t + ": " + m)); });
        formHost_ = std::make_unique<host::FormHost>(location_, SALARY_FORMS_DIR);
        form_ = forms::createSalaryForm(*formHost_, *store_, variant);
        // On PostgreSQL the hour keeps the timer out of the test, and a passing test then shows
        // that the notice arrived. SQLite depends on the 100 ms timer.
        form_->setRefreshInterval(backend() == Backend::Postgres ? 3600 * 1000 : 100);
        form_->open();
        form_->show();
        // Activation looks too: it comes first, so that only what follows can bring the change.
        if (!QTest::qWaitForWindowActive(form_->window()))
            qFatal("the form's window did not become active");
        return *form_;
    }
    void otherStores(const char* field, const QVariant& value) {
        const auto row = *other_->employeeNamed("Baker");
        auto changed = row;
        changed.setValue(field, value);
        QVERIFY(other_->apply({model::testing::updated(row, changed)}).ok());
    }
    QLineEdit* field(const char* name) const { return form_->objectAs<QLineEdit>(name); }

private slots:
    void cleanup() {
        // The form was built on the host and the store, so it goes first and the stores last.
        form_.reset();
        formHost_.reset();
        other_.reset();
        store_.reset();
        host::services().resetHandlers();
    }

    void anotherConnectionsChangeIsShown() {
        open(forms::viewingVariant());
        QCOMPARE(field("POSITION")->text(), QString("Clerk"));
        otherStores("POSITION", "Payroll clerk");
        QTRY_COMPARE_WITH_TIMEOUT(field("POSITION")->text(), QString("Payroll clerk"), 5000);
    }

    void aRecordWithUnstoredChangesIsMarkedAndKeepsThem() {
        auto& form = open(forms::maintenanceVariant());
        // The text is selected and typed over but the field is not left, so the change exists only
        // in the form when the other connection stores.
        QTest::mouseClick(field("POSITION"), Qt::LeftButton);
        QTest::keyClick(field("POSITION"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field("POSITION"), "Typist");
        // The other user changes a different field. The mark concerns the record as a whole, so it
        // must appear all the same.
        otherStores("Net_Pay1", 4.5);
        QTRY_VERIFY_WITH_TIMEOUT(form.changedElsewhere(), 5000);
        QCOMPARE(field("POSITION")->text(), QString("Typist"));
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
        // End goes to the last employee in name order, which is Clark as number 3 of 3.
        QTest::keyClick(form->objectAs<QWidget>("Employee_name"), Qt::Key_End);
        QCOMPARE(form->value("Employee_name").toString(), QString("Clark"));
        QCOMPARE(form->value("Record_Number").toInt(), 3);

        auto other = model::testing::openStore(location);
        // Abel sorts before Adams and Bond between Baker and Clark, so Clark moves from 3 to 5
        // without being changed. Deleting Adams then brings the number down to 4.
        QVERIFY(other->apply({model::testing::inserted(model::testing::row(model::TableId::Salary, "Abel")),
                              model::testing::inserted(model::testing::row(model::TableId::Salary, "Bond"))})
                    .ok());
        QTRY_COMPARE_WITH_TIMEOUT(form->value("Record_Number").toInt(), 5, 3000);
        QCOMPARE(form->nRecords(), 5);
        QVERIFY(other->apply({model::testing::deleted(*other->employeeNamed("Adams"))}).ok());
        QTRY_COMPARE_WITH_TIMEOUT(form->value("Record_Number").toInt(), 4, 3000);
        QCOMPARE(form->nRecords(), 4);
        QCOMPARE(form->value("Employee_name").toString(), QString("Clark"));
        // The form goes while the message handler is still in place, so a message raised on
        // closing would be noticed too.
        form.reset();
        host::services().resetHandlers();
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    // qExec returns the number of failed tests. The sum is the exit code, so a failure on one
    // backend is not hidden by success on the other.
    for (const Backend b : {Backend::Sqlite, Backend::Postgres}) {
        TestChangesElsewhereBackends test(b);
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "test_changes_elsewhere_backends.moc"
