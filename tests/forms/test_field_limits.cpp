/*
 * Types more text than a field or history cell can hold into the maintenance form and checks that
 * the surplus is dropped, then checks the exact wording of two refusals. Before each test one
 * employee with one history row is stored and only then is the form opened. The tests act through
 * the driver and read the messages that the fixture collects.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"

#include <QtTest>

using namespace salary;

// A field takes no more than it holds, and what is said about a field names it as
// the user sees it.
class TestFieldLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Baker");
        f->data.addHistory("Baker", QDate(1998, 1, 11), {{"PerDay", 120.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        f->open(forms::maintenanceVariant());
    }
    void cleanup() {
        // The driver was built on the fixture, so it goes first.
        user.reset();
        f.reset();
    }

    void typingStopsAtTheFieldsSize_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("size");
        QTest::newRow("Pay Grade") << "Summary_Tab" << "PAY_GRADE" << 2;
        QTest::newRow("Position") << "Summary_Tab" << "POSITION" << 45;
        QTest::newRow("State") << "Personal_Tab" << "STATE" << 2;
    }
    void typingStopsAtTheFieldsSize() {
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QFETCH(int, size);
        user->clickTab(qPrintable(tab));
        // Six characters too many: for size 2, eight are typed and "WW" must remain.
        const QString typed(size + 6, QChar('W'));
        user->typeInto(qPrintable(field), typed);
        QCOMPARE(user->field(qPrintable(field))->text(), typed.left(size));
        user->click("Next_Record");  // takes the value: nothing to refuse
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        QCOMPARE(f->form->value(field).toString(), typed.left(size));
    }

    void aHistoryCellStopsAtItsSize() {
        user->clickTab("Salary_tab");
        // Eight characters are typed and the first six stay. The text is read from the editor
        // while the cell is still open.
        user->typeCell(0, "Org\nCode", "ORG1000X");
        QCOMPARE(user->openCell()->text(), QString("ORG100"));
    }

    // Named by the label beside the field, never by its column.
    void aMessageNamesTheFieldAsTheUserSeesIt() {
        user->clickTab("Personal_Tab");
        // The digits have the shape of a date, but February has no 30th.
        user->typeInto("DOB", "02/30/60");
        user->click("Next_Record");
        QCOMPARE(f->infos, QStringList({"Value not accepted: Date of Birth expects a date from 1900 to 2099 as month-day-year, such as 3-16-1998."}));
        QVERIFY(!f->infos.join(' ').contains("DOB"));
    }

    void aNewEmployeeWithoutANameSaysSoOnPageDownAsOnHome() {
        user->click("INSERT");
        user->typeInto("POSITION", "Clerk");
        for (const char* move : {"Next_Record", "First_Record"}) {
            // Emptied before each move, so the second message is proved to come from the second
            // move. It also shows that the first refusal left the new employee in place.
            f->infos.clear();
            user->click(move);
            QCOMPARE(f->infos, QStringList({"Record not stored: Employee Name must not be blank."}));
        }
        QCOMPARE(f->beeps, 0);
    }
};

QTEST_MAIN(TestFieldLimits)
#include "test_field_limits.moc"
