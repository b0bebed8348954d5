/*
 * Sends Esc, Ctrl+A and Alt with a letter to fields and history cells, then checks the text, the
 * record and the star in the window title. init() sets up one employee with one history row and a
 * driver that acts as the user on that fixture. Tests that edit start from openStored(), which
 * saves once, so any star seen later comes from their own keys. Esc works in steps, first the
 * field or cell and then the record, so the order of the key presses matters.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"

#include <QApplication>
#include <QtTest>

using namespace salary;

// The keys a clerk uses inside a field or a history cell: Esc gives back the field,
// then the record; Ctrl+A selects what a cell holds; Alt and a letter type nothing.
class TestFieldKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    // Declared after the fixture it works on, so that it is also destroyed before it.
    std::unique_ptr<testing::FormDriver> user;

    // Opening this variant alone already leaves a change pending. Without the Ctrl+S the title
    // would carry its star from the start and the checks for an unmarked title would fail.
    forms::SalaryForm& openStored() {
        auto& form = f->open(forms::maintenanceVariant());
        // The arrival's work-year fraction, stored: the record starts with nothing unstored.
        QTest::keyClick(user->field("Employee_name"), Qt::Key_S, Qt::ControlModifier);
        return form;
    }
    void typeInto(const char* name, const QString& text) {
        QTest::mouseClick(user->field(name), Qt::LeftButton);
        // The click may land anywhere in the text; End makes sure that the new text is added at
        // the end, so Clerk becomes Clerk II.
        QTest::keyClick(user->field(name), Qt::Key_End);
        QTest::keyClicks(user->field(name), text);
    }
    // Gives the text as the table shows it; the tests read stored values through the form's cursor
    // instead.
    QString cell(int row, const char* caption) const {
        return user->history()->model()->index(row, user->column(caption)).data().toString();
    }
    bool marked() const { return f->form->window()->windowTitle().endsWith('*'); }

private slots:
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Baker", {{"POSITION", "Clerk"}, {"PAY_GRADE", "05"}, {"Net_Pay1", 3.0}, {"Net_Pay2", 4.0}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"Salary_History", 47271.0}, {"Remarks", "Hired"}});
        // The driver is built with braces first and then handed over, as make_unique itself
        // initialises with parentheses.
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
    }
    void cleanup() {
        // The driver goes first, while the form it acts on still exists.
        user.reset();
        f.reset();
        QLocale::setDefault(QLocale::c());
    }

    void escGivesBackTheFieldThenTheRecord() {
        auto& form = openStored();
        QVERIFY(!marked());
        typeInto("POSITION", " II");
        QTest::keyClick(user->field("POSITION"), Qt::Key_Tab);  // taken into the record
        QTest::keyClick(user->field("PAY_GRADE"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(user->field("PAY_GRADE"), "07");
        // The first Esc undoes only what was typed in this field since it was entered; Clerk II,
        // already taken into the record, must survive it.
        QTest::keyClick(user->field("PAY_GRADE"), Qt::Key_Escape);
        QCOMPARE(user->field("PAY_GRADE")->text(), QString("05"));
        QCOMPARE(form.value("POSITION").toString(), QString("Clerk II"));
        QVERIFY(marked());
        // Nothing is left to undo in the field now, so this Esc gives back the whole record,
        // including the other field.
        QTest::keyClick(user->field("PAY_GRADE"), Qt::Key_Escape);
        QCOMPARE(user->field("POSITION")->text(), QString("Clerk"));
        QCOMPARE(form.value("POSITION").toString(), QString("Clerk"));
        QVERIFY(!marked());
        QVERIFY(f->infos.isEmpty());
        QCOMPARE(f->focusName(), QString("PAY_GRADE"));
    }

    void escInAHistoryCellGivesBackTheCellThenTheRecord() {
        auto& form = openStored();
        user->clickTab("Salary_tab");
        user->typeCell(0, "Remarks", "Fired");
        QTest::keyClick(user->openCell(), Qt::Key_Escape);
        // Esc closes the editor without taking Fired, so the table shows the stored remark again.
        QVERIFY(!user->openCell());
        QCOMPARE(cell(0, "Remarks"), QString("Hired"));
        user->typeCell(0, "Salary", "50000");
        QTest::keyClick(user->openCell(), Qt::Key_Return);
        QCOMPARE(form.cursor().historyValue(0, "Salary_History"), QVariant(50000.0));
        // Return went on to the next cell's editor: Esc closes it, the next Esc gives
        // back the record.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!user->openCell());
        // Closing the editor does not touch the 50000, which Return had already taken into the
        // record.
        QCOMPARE(form.cursor().historyValue(0, "Salary_History"), QVariant(50000.0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(form.cursor().historyValue(0, "Salary_History"), QVariant(47271.0));
        QVERIFY(!marked());
    }

    void escInTheViewingFormChangesNothing() {
        auto& form = f->open();
        QTest::keyClick(user->field("Employee_name"), Qt::Key_Escape);
        QCOMPARE(form.value("Employee_name").toString(), QString("Baker"));
        QVERIFY(f->infos.isEmpty());
    }

    // Each row types something unfinished or unwanted, replaces it after Ctrl+A and names the
    // value to be stored: 070397 becomes July 3, 1997.
    void ctrlASelectsAllInACellEditor_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("date, half typed") << "Date" << "06" << "070397" << QVariant(QDate(1997, 7, 3));
        QTest::newRow("amount") << "Salary" << "12" << "48000" << QVariant(48000.0);
        QTest::newRow("text") << "Remarks" << "Hi" << "Rehired" << QVariant("Rehired");
    }
    void ctrlASelectsAllInACellEditor() {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, replacement);
        QFETCH(QVariant, stored);
        auto& form = openStored();
        user->clickTab("Salary_tab");
        user->typeCell(0, qPrintable(column), typed);
        QLineEdit* editor = user->openCell();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A must not count as leaving the cell. If it did, the half typed date would be
        // refused with a message.
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        QCOMPARE(user->openCell(), editor);
        QCOMPARE(editor->selectionStart(), 0);
        // Compared with the displayed text, so in a masked date the selection must cover the blank
        // places as well.
        QCOMPARE(editor->selectionLength(), editor->displayText().size());
        QTest::keyClicks(editor, replacement);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        // Turns the column's caption into its field name; Remarks is the same in both.
        const QString field = column == "Date" ? "Date_History" : column == "Salary" ? "Salary_History" : column;
        QCOMPARE(form.cursor().historyValue(0, field), stored);
    }

    void altAndALetterTypesNothing() {
        auto& form = openStored();
        user->clickTab("Salary_tab");
        QTest::keyClick(user->field("Net_Pay2"), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(user->field("Net_Pay2")->text(), QString("4.00"));
        QCOMPARE(form.value("Net_Pay2").toDouble(), 4.0);
        user->clickCell(0, user->column("Remarks"));
        // The cell is current but not open. A plain letter would open an editor here, so this
        // shows that Alt keeps the key from counting as typing.
        QTest::keyClick(user->history(), Qt::Key_T, Qt::AltModifier);
        QVERIFY(!user->openCell());
        QVERIFY(!marked());
        QVERIFY(f->infos.isEmpty());
    }
};

QTEST_MAIN(TestFieldKeys)
#include "test_field_keys.moc"
