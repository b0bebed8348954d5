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

    // Letter case and spaces around a name do not make another name: a new employee
    // or a rename that differs only so is refused, naming the employee who has it.
    void aNameInOtherLettersIsTheSameName_data() {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");  // what the field holds after the refusal
        QTest::newRow("new, small letters") << false << "alden, margo" << "alden, margo";
        QTest::newRow("new, mixed and spaces") << false << "  Alden, Margo " << "Alden, Margo";
        QTest::newRow("renamed") << true << "alden, MARGO" << "alden, MARGO";
    }
    void aNameInOtherLettersIsTheSameName() {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        if (rename)
            user->click("Next_Record");  // BAKER, JO
        else
            user->click("INSERT");
        user->typeInto("Employee_name", typed);
        user->click("First_Record");
        QCOMPARE(f->infos, QStringList({"Record not stored: An employee named ALDEN, MARGO already exists; " + kept +
                                        " differs from it only in letter case or in spaces around it, and is the "
                                        "same name."}));
        QCOMPARE(user->field("Employee_name")->text(), kept);
        QCOMPARE(f->data.store->employeeNames(0, 10), (QStringList{"ALDEN, MARGO", "BAKER, JO"}));
        // An employee may change the letters of its own name.
        f->infos.clear();
        user->typeInto("Employee_name", rename ? "Baker, Jo" : "ALDEN, MARGOT");
        user->click("First_Record");
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        QCOMPARE(f->data.store->employeeNames(0, 10),
                 rename ? QStringList({"ALDEN, MARGO", "Baker, Jo"}) : QStringList({"ALDEN, MARGO", "ALDEN, MARGOT", "BAKER, JO"}));
    }
};

QTEST_MAIN(TestTextFields)
#include "test_text_fields.moc"
