/*
 * Types text with stray spaces into the maintenance form and checks what reaches the store and
 * what the form shows afterwards. Moving to another record is what stores the current one here, so
 * the clicks on the record buttons are part of each check. The form opens on the first of the two
 * employees, which lets Next_Record leave it and Prev_Record come back to it.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"

#include <QtTest>

using namespace salary;

// Text typed into the maintenance form is stored as the user means it: without the
// spaces around it.
class TestTextFields : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("ALDEN, MARGO", {{"POSITION", "Clerk"}});
        f->data.addEmployee("BAKER, JO");
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        f->open(forms::maintenanceVariant());
    }
    void cleanup() {
        user.reset();
        f.reset();
    }

    void spacesAroundTextAreNotStored_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("around") << "  Payroll clerk  " << QVariant("Payroll clerk");
        QTest::newRow("inside kept") << "Payroll  clerk " << QVariant("Payroll  clerk");
        // Nothing is left after trimming, so the store holds a null value, not an empty text; the
        // field then shows an empty text, as a null variant converts to one.
        QTest::newRow("only spaces") << "   " << QVariant();
    }
    void spacesAroundTextAreNotStored() {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        user->typeInto("POSITION", typed);
        user->click("Next_Record");
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        QCOMPARE(f->data.store->employeeNamed("ALDEN, MARGO")->value("POSITION"), stored);
        // Coming back reloads the field from the record, so the trimmed text must be shown as well
        // as stored.
        user->click("Prev_Record");
        QCOMPARE(user->field("POSITION")->text(), stored.toString());
    }

    void aNameWithATrailingSpaceIsTheNameStored() {
        user->click("INSERT");
        user->typeInto("Employee_name", "ALDEN, MARGO ");
        user->click("Prev_Record");
        // The space is removed before the name is compared with those stored. Otherwise "ALDEN,
        // MARGO " would pass as a new name and the count would become 3.
        QCOMPARE(f->infos, QStringList({"Record not stored: An employee named ALDEN, MARGO already exists."}));
        QCOMPARE(f->data.store->employeeCount(), 2);
        // The name typed stays, without its space, for the user to change.
        QCOMPARE(user->field("Employee_name")->text(), QString("ALDEN, MARGO"));
        // The list keeps growing during a test, so it is emptied to let the next check speak for
        // the second attempt alone.
        f->infos.clear();
        // The refused record is still the one being inserted, so correcting its name is enough to
        // store it: two employees become three.
        user->typeInto("Employee_name", " CROSS, AL");
        user->click("Prev_Record");
        QVERIFY(f->infos.isEmpty());
        QVERIFY(f->data.store->employeeNamed("CROSS, AL"));
        QCOMPARE(f->data.store->employeeCount(), 3);
    }
};

QTEST_MAIN(TestTextFields)
#include "test_text_fields.moc"
