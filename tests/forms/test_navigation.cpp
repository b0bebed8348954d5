/*
 * Moves through the employees by button, key and list click, and checks where the form lands:
 * record number, name, list row, focus and the count of beeps. Each test fills a fresh fixture
 * first and opens the form afterwards, so the record numbers follow from the names added. Record
 * numbers count from 1 while model rows count from 0, and the tests compare both. Where a field or
 * a history cell holds typed text, the move has to store it under the employee being left, or be
 * refused with a message and stay.
 */
#include "host/record_list.h"
#include "host/history_table.h"
#include "host/line_field.h"
#include "support/form_fixture.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

using namespace salary;

// Moving between employees: the four record buttons, the four keys that run them from
// anywhere on the form whatever the modifiers, the keys that do nothing, and the list.
class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    void addEmployees(int n) {
        // The number is padded to two digits so that the order of the names is the order of the
        // numbers: record 4 is "Employee 04". Unpadded, "Employee 10" would sort before "Employee
        // 2". This holds up to 99 employees.
        for (int i = 1; i <= n; ++i)
            f->data.addEmployee(QString("Employee %1").arg(i, 2, 10, QChar('0')));
    }
    // A null record number reads as 0 here, so the test without employees asks the form for the
    // value itself.
    int record() const { return f->form->value("Record_Number").toInt(); }
    QString name() const { return f->form->value("Employee_name").toString(); }
    host::LineField* line(const char* n) const { return f->widget<host::LineField>(n); }
    host::RecordList* list() const { return f->widget<host::RecordList>("SALARY"); }
    host::HistoryTable* history() const { return f->widget<host::HistoryTable>("SALHIST"); }
    void clickName(int row) {
        auto* l = list();
        // Item views take their mouse events on the viewport, and visualRect is in its
        // coordinates. The row counts from 0, so clickName(3) goes to record 4.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 0)).center());
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { f = std::make_unique<testing::FormFixture>(); }
    void cleanup() { f.reset(); }

    void recordButtons_data() {
        QTest::addColumn<int>("employees");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("beeps");
        // "from" and "to" are record numbers counted from 1. Prev and Next beep when there is
        // nowhere to go, while First and Last stay silent even when the form is already there.
        QTest::newRow("First from the last") << 3 << 3 << "First_Record" << 1 << 0;
        QTest::newRow("Last from the first") << 3 << 1 << "Last_Record" << 3 << 0;
        QTest::newRow("Next") << 3 << 2 << "Next_Record" << 3 << 0;
        QTest::newRow("Prev") << 3 << 2 << "Prev_Record" << 1 << 0;
        QTest::newRow("Prev on the first beeps") << 3 << 1 << "Prev_Record" << 1 << 1;
        QTest::newRow("Next on the last beeps") << 3 << 3 << "Next_Record" << 3 << 1;
        QTest::newRow("First on the first is silent") << 3 << 1 << "First_Record" << 1 << 0;
        QTest::newRow("single row: Prev beeps") << 1 << 1 << "Prev_Record" << 1 << 1;
        QTest::newRow("single row: Next beeps") << 1 << 1 << "Next_Record" << 1 << 1;
        QTest::newRow("single row: First silent") << 1 << 1 << "First_Record" << 1 << 0;
        QTest::newRow("single row: Last silent") << 1 << 1 << "Last_Record" << 1 << 0;
    }
    void recordButtons() {
        QFETCH(int, employees);
        QFETCH(int, from);
        QFETCH(QString, button);
        QFETCH(int, to);
        QFETCH(int, beeps);
        addEmployees(employees);
        auto& form = f->open();
        form.MovetoRecord("SALARY", from);
        QTest::mouseClick(f->widget(button), Qt::LeftButton);
        QCOMPARE(record(), to);
        // The name is compared as well as the number, to show that the employee's data moved along
        // with the record number.
        QCOMPARE(name(), QString("Employee %1").arg(to, 2, 10, QChar('0')));
        QCOMPARE(f->beeps, beeps);
        // Painting must be on again after the move, also in the rows where the move ended in a
        // beep.
        QVERIFY(form.window()->updatesEnabled());
        QVERIFY(f->infos.isEmpty());
    }

    void withNoEmployeesEveryButtonBeeps() {
        auto& form = f->open();
        for (const char* button : {"First_Record", "Prev_Record", "Next_Record", "Last_Record"})
            QTest::mouseClick(f->widget(button), Qt::LeftButton);
        QTest::keyClick(line("Employee_name"), Qt::Key_PageDown);
        // Four beeps from the buttons, First and Last included this time, and one from Page Down.
        QCOMPARE(f->beeps, 5);
        QVERIFY(form.value("Record_Number").isNull());
        QVERIFY(name().isEmpty());
        QCOMPARE(list()->model()->rowCount(), 0);
        QVERIFY(f->infos.isEmpty());
    }

    void keysRunTheButtonsWhateverTheModifiers_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
        // The start is record 2 of 4, which keeps Page Down (3) apart from End (4); Page Up and
        // Home both end on 1.
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << 3;
        QTest::newRow("Shift+Page Down") << int(Qt::Key_PageDown) << shift << 3;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << 1;
        QTest::newRow("Alt+Page Up") << int(Qt::Key_PageUp) << alt << 1;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 1;
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 1;
        QTest::newRow("End") << int(Qt::Key_End) << none << 4;
        QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << (ctrl | shift) << 4;
        QTest::newRow("Ctrl+Alt+Page Down") << int(Qt::Key_PageDown) << (ctrl | alt) << 3;
    }
    void keysRunTheButtonsWhateverTheModifiers() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        addEmployees(4);
        auto& form = f->open();
        form.MovetoRecord("SALARY", 2);
        for (const char* object : {"Employee_name", "Category", "CAREER_LADDER", "SALHIST", "SALARY"}) {
            // The key pressed for the previous object moved the record, so every object starts
            // from record 2 again.
            form.MovetoRecord("SALARY", 2);
            form.moveto(object);
            // The key goes to whatever widget has the focus after moveto, as a user's key would,
            // and the object's name is reported if the record is wrong.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QVERIFY2(record() == to, object);
        }
        QCOMPARE(f->beeps, 0);
    }

    void keysAtTheEndsBeep() {
        addEmployees(2);
        auto& form = f->open();
        QTest::keyClick(line("Employee_name"), Qt::Key_PageUp);
        QCOMPARE(f->beeps, 1);
        // Going to the last record makes no beep, so the second beep counted below comes from
        // Ctrl+Page Down.
        form.PushButton("Last_Record");
        QTest::keyClick(line("Employee_name"), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(f->beeps, 2);
        QCOMPARE(record(), 2);
    }

    // The keys move between employees, not the caret.
    void keysInsideAFieldBeingEdited() {
        addEmployees(3);
        // Added last but sorted first by its name, this employee is record 1, and the three others
        // become records 2 to 4.
        f->data.addEmployee("Employee 00", {{"POSITION", "Senior Analyst"}});
        auto& form = f->open();
        form.Edit();
        form.moveto("POSITION");
        // A caret in the middle shows whether the field handled the key itself: Home in a plain
        // line edit would take it from 3 to 0.
        line("POSITION")->setCursorPosition(3);
        QTest::keyClick(line("POSITION"), Qt::Key_Home);  // already the first employee
        QCOMPARE(record(), 1);
        QCOMPARE(line("POSITION")->cursorPosition(), 3);
        QCOMPARE(line("POSITION")->text(), QString("Senior Analyst"));
        QTest::keyClick(line("POSITION"), Qt::Key_PageUp);
        QCOMPARE(line("POSITION")->cursorPosition(), 3);
        // One beep for two keys: Home on the first employee is silent, Page Up there is not.
        QCOMPARE(f->beeps, 1);
        // Text typed before the key goes into the employee left.
        line("POSITION")->selectAll();
        QTest::keyClicks(line("POSITION"), "Analyst");
        // In a plain line edit Shift+End would extend the selection; here it goes to the last
        // employee like End alone.
        QTest::keyClick(line("POSITION"), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(record(), 4);
        // Employee 03 was added without a position, so an empty field shows that the typed text
        // did not travel along; the store has it under Employee 00.
        QCOMPARE(line("POSITION")->text(), QString());
        QCOMPARE(f->data.store->employeeNamed("Employee 00")->value("POSITION").toString(), QString("Analyst"));
        QCOMPARE(f->focusName(), QString("POSITION"));
    }

    void aRefusedValueStopsTheMove() {
        addEmployees(2);
        auto& form = f->open();
        form.Edit();
        QTest::mouseClick(f->widget("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        line("Net_Pay1")->selectAll();
        QTest::keyClicks(line("Net_Pay1"), "x");
        QTest::keyClick(line("Net_Pay1"), Qt::Key_PageDown);
        QCOMPARE(record(), 1);
        // The message names the field by its caption on the form, not by the object name Net_Pay1.
        QCOMPARE(f->infos, QStringList({"Value not accepted: Net % increase (OCT - DEC) expects a number: type it like 1,234.56."}));
        // The refused text stays in the field, so the user can correct it instead of typing it
        // again.
        QCOMPARE(line("Net_Pay1")->text(), QString("x"));
    }

    // Page Up and Page Down move by one employee from the table frames, never a page of rows.
    void theTableFramesAreNeverPaged() {
        addEmployees(40);
        // The history rows all belong to Employee 40, the last record, so the table has rows to
        // page through exactly where Page Down has no next employee.
        for (int i = 0; i < 20; ++i)
            f->data.addHistory("Employee 40", QDate(1980 + i, 10, 1));
        auto& form = f->open();
        QTest::mouseClick(f->widget("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        form.MovetoRecord("SALARY", 20);
        form.moveto("SALARY");
        QTest::keyClick(list(), Qt::Key_PageDown);
        QCOMPARE(record(), 21);
        // Record 21 is row 20. A jump by a page of rows would have landed further down.
        QCOMPARE(list()->currentIndex().row(), 20);
        QTest::keyClick(list(), Qt::Key_PageUp);
        QTest::keyClick(list(), Qt::Key_PageUp);
        QCOMPARE(record(), 19);
        form.PushButton("Last_Record");
        form.moveto("SALHIST");
        form.MovetoRecord("SALHIST", 3);
        QTest::keyClick(history(), Qt::Key_PageDown);
        // On the last employee the key beeps as it does elsewhere, and the table keeps both its
        // row (record 3, row 2) and its scroll position.
        QCOMPARE(f->beeps, 1);
        QCOMPARE(history()->currentIndex().row(), 2);
        QCOMPARE(history()->verticalScrollBar()->value(), 0);
        QTest::keyClick(history(), Qt::Key_PageUp);
        QCOMPARE(record(), 39);
        QCOMPARE(history()->currentIndex().row(), -1);  // Employee 39 has no history
        QCOMPARE(form.tableRecords("SALHIST"), 0);
    }

    void keysFromAHistoryCellBeingEdited() {
        addEmployees(2);
        f->data.addHistory("Employee 01", QDate(1997, 10, 1), {{"Salary_History", 30000.0}});
        auto& form = f->open();
        form.Edit();
        QTest::mouseClick(f->widget("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        auto* t = history();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 1)).center());
        // Typing a digit on the cell opens its editor with that digit as the first character, so
        // the keys that follow make "31x".
        QTest::keyClick(t, '3');
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell && cell->parentWidget() == t->viewport());
        QTest::keyClicks(cell, "1x");
        QTest::keyClick(cell, Qt::Key_PageDown);
        QCOMPARE(record(), 1);
        QCOMPARE(f->infos, QStringList({"Value not accepted: Salary expects a number: type it like 1,234.56."}));
        QCOMPARE(cell->text(), QString("31x"));
        // The editor is still open after the refusal: Backspace takes "31x" to "31" and the zeros
        // make it 31000, which the next Page Down stores before moving on.
        QTest::keyClick(cell, Qt::Key_Backspace);
        QTest::keyClicks(cell, "000");
        QTest::keyClick(cell, Qt::Key_PageDown);
        QCOMPARE(record(), 2);
        QCOMPARE(f->data.store->historyOf("Employee 01").at(0).value("Salary_History").toDouble(), 31000.0);
    }

    void f1AndF9DoNothing() {
        addEmployees(2);
        auto& form = f->open();
        QTest::mouseClick(f->widget("Salary_tab1"), Qt::LeftButton, {}, QPoint(5, 5));
        auto* base = line("Base_Pay_Calc");  // typeable even in the viewing form
        for (Qt::Key key : {Qt::Key_F1, Qt::Key_F9}) {
            QTest::keyClick(base, key);
            QTest::keyClick(base, key, Qt::ShiftModifier);
        }
        QVERIFY(!form.isedit());
        QCOMPARE(record(), 1);
        QCOMPARE(f->beeps, 0);
        // The field accepts typing, as the last lines show, so its being empty here means the keys
        // put nothing into it.
        QCOMPARE(base->text(), QString());
        QTest::keyClicks(base, "12");  // every other key gets the standard handling
        QCOMPARE(base->text(), QString("12"));
    }

    void aClickInTheListThenPrevAndNextFromThere() {
        addEmployees(5);
        auto& form = f->open();
        clickName(3);
        QCOMPARE(record(), 4);
        QCOMPARE(name(), QString("Employee 04"));
        form.PushButton("Next_Record");
        QCOMPARE(record(), 5);
        QCOMPARE(list()->currentIndex().row(), 4);
        // Already on record 5 of 5, so this press beeps and stays; the click on row 0 then sets up
        // the same for Prev.
        form.PushButton("Next_Record");
        QCOMPARE(f->beeps, 1);
        clickName(0);
        form.PushButton("Prev_Record");
        QCOMPARE(f->beeps, 2);
        QCOMPARE(name(), QString("Employee 01"));
    }

    // A move tells the list's model nothing: QListView lays out every row again at any
    // dataChanged, which in a large office was most of a move's time. The list
    // repaints the rows that read differently itself.
    void aMoveTellsTheListsModelNothing() {
        addEmployees(50);
        auto& form = f->open();
        // The spies are attached after the form has opened, so signals sent while the list was
        // being filled are not counted.
        QSignalSpy changed(list()->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(list()->model(), &QAbstractItemModel::modelReset);
        form.PushButton("Next_Record");
        // Row 30 is record 31, so the test covers a button's short step, a click and a long jump
        // to the end.
        clickName(30);
        form.PushButton("Last_Record");
        QCOMPARE(record(), 50);
        QCOMPARE(list()->currentIndex().row(), 49);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
