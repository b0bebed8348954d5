/*
 * Drives the salary form with simulated clicks and keys, then compares what the widgets show with
 * what the form, its cursor and the store hold. init() gives each test a new fixture with three
 * employees, so a test may edit and save without touching the next one. The form is not open at
 * that point: a test opens it itself, in view mode, and calls Edit() where typing into a record is
 * meant to work. The helpers look widgets up by object name, so they need the form first. Messages
 * the form gives are read from f->infos, in order.
 */
#include "forms/salary/contents_layout.h"
#include "host/check_field.h"
#include "model/field_labels.h"
#include "host/record_list.h"
#include "host/history_table.h"
#include "host/line_field.h"
#include "host/radio_field.h"
#include "support/form_fixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QtTest>

using namespace salary;
using host::Event;
using host::EventInfo;

// What the panels show: fields in their places and formats, the radio groups and the
// check box both ways, the calculated total, the history table and the employee list,
// the tab links, and typing: refused when it does not fit, impossible in view mode.
class TestContents : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    // Callers use the result without a null check, so the name must be that of a line field on the
    // form.
    host::LineField* line(const QString& name) const { return f->widget<host::LineField>(name); }
    QString shown(const QString& name) const { return line(name)->text(); }
    // The total is found by the expression that serves as its field name. Null means that no line
    // field on the page carries that expression.
    host::LineField* totalPaidField() const {
        for (auto* l : f->form->page()->findChildren<host::LineField*>())
            if (l->fieldName() == forms::kTotalPaidExpression)
                return l;
        return nullptr;
    }
    // The tests pick buttons by their index here, which is the order of the group's child widgets.
    // Adding or reordering buttons shifts those indexes.
    QList<QAbstractButton*> buttonsOf(const QString& group) const {
        return f->widget(group)->findChildren<QAbstractButton*>();
    }
    // The captions are separate labels inside the group, so the buttons' own text is not
    // consulted.
    QStringList captionsOf(const QString& group) const {
        QStringList captions;
        for (auto* l : f->widget(group)->findChildren<QLabel*>())
            captions << l->text();
        return captions;
    }
    // Gives -1 when no button is checked, which is how both a blank field and a stored value
    // without a button show up.
    int chosenButton(const QString& group) const {
        const auto buttons = buttonsOf(group);
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                return i;
        return -1;
    }
    // Clicks five pixels in from the tab's top left corner; without a position mouseClick would
    // hit the centre.
    void showPanel(const char* tab) { QTest::mouseClick(f->widget(tab), Qt::LeftButton, {}, QPoint(5, 5)); }
    host::HistoryTable* history() const { return f->widget<host::HistoryTable>("SALHIST"); }
    // An item view takes mouse events on its viewport, and visualRect() is in viewport
    // coordinates, so the click has to go there and not to the table itself. Row and column count
    // from 0.
    void clickCell(int row, int column) {
        auto* t = history();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, column)).center());
    }
    // isVisible() is true only while the parents are showing too, so the table's panel must be in
    // front or an open editor is missed. Null means that no cell is being edited.
    QLineEdit* openCell() const {  // the editor of the cell being edited; closed ones linger hidden
        for (auto* e : history()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    host::RecordList* list() const { return f->widget<host::RecordList>("SALARY"); }
    // Rows count from 0 here, while Record_Number and MovetoRecord() count from 1: clickName(2)
    // shows record 3.
    void clickName(int row) {
        auto* l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 0)).center());
    }
    // Types into a line field as the user does: into its text, then away with Tab.
    void typeAndLeave(const QString& name, const QString& text) {
        f->form->moveto(name);
        // With everything selected, the typed text replaces the old value instead of being added
        // to it.
        line(name)->selectAll();
        QTest::keyClicks(line(name), text);
        // Leaving is what makes the form check and take the text. If it refuses, the text stays in
        // the field and a message is added to f->infos.
        QTest::keyClick(line(name), Qt::Key_Tab);
    }

private slots:
    // Runs once, before the first test, so that whatever formats by the default locale gives the
    // same text on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see each other's edits.
    void init() {
        f = std::make_unique<testing::FormFixture>();
        // The values are chosen for the checks: PFTS is the stored form of the button captioned
        // PFT, and 13200 plus 396 makes the calculated total of 13596. WorkMonth is left out to
        // give a blank number.
        f->data.addEmployee("Abbot, Ben", {{"Category", "PFTS"},
                                           {"Exempt", "Non-exempt"},
                                           {"CAREER_LADDER", true},
                                           {"TotalNet", 396.0},
                                           {"TotalPay", 13200.0},
                                           {"Net_Pay1", 3.0},
                                           {"WorkYear", 12.0},
                                           {"DATE_this_grade", QDate(1995, 10, 1)},
                                           {"PAY_GRADE", "12"}});
        // Category has a value that no button stands for, and TotalNet is missing, so the total
        // has to come from TotalPay alone.
        f->data.addEmployee("Baker, Cy", {{"Category", "Other"}, {"CAREER_LADDER", false}, {"TotalPay", 5000.0}});
        // Has a name and nothing else: the blank record, and the last one in the list.
        f->data.addEmployee("Cole, Di");
        f->data.addPersonal("Abbot, Ben", {{"DOS", QDate(1999, 9, 30)}});
        // Entered out of date order: shown in date order.
        f->data.addHistory("Abbot, Ben", QDate(1997, 10, 1), {{"Salary_History", 32000.0}, {"Award_Amount", 500.0}});
        // By date this row becomes index 0, the 1997 row with its award of 500 index 1, and the
        // 1998 row with 250 index 2. The tests use those indexes.
        f->data.addHistory("Abbot, Ben", QDate(1996, 10, 1), {{"Salary_History", 31000.0}, {"Fund_Code", "1"}});
        f->data.addHistory("Abbot, Ben", QDate(1998, 1, 11), {{"Salary_History", 33000.0}, {"Award_Amount", 250.0}});
    }
    // Runs after a failed check too, so a form left in the middle of an edit does not live on into
    // the next test.
    void cleanup() { f.reset(); }

    // The store's comments name each field as the form does.
    void theStoresLabelsAreTheFormsCaptions() {
        f->open();
        int compared = 0;
        // The index is cast to a TableId, so tables() has to list the tables in the order of that
        // enumeration.
        for (std::size_t i = 0; i < model::tables().size(); ++i) {
            const auto table = static_cast<model::TableId>(i);
            for (const model::FieldDef& field : model::tables()[i].fields) {
                const QString caption = f->form->captionOf(table, QLatin1String(field.name));
                if (caption == QLatin1String(field.name) && QLatin1String(field.name) == QLatin1String("NAME"))
                    continue;  // a detail table's link field, which no form shows
                QCOMPARE(QString::fromUtf8(model::fieldLabel(table, field.name).label), caption);
                ++compared;
            }
        }
        // The exact count keeps the loop from passing because it compared too little. It changes
        // when a labelled field is added to or dropped from the tables.
        QCOMPARE(compared, 45);
    }

    // Each rectangle is left, top, width and height in design units, turned into pixels by
    // toPixels(). An empty container skips the check of the parent.
    void objectsStandInTheirPlaces_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("container");  // the named object it lies in, or a box's name
        QTest::addColumn<QRect>("at");
        QTest::newRow("Employee_name") << "Employee_name" << "" << host::toPixels({1773, 165, 3150, 300});
        QTest::newRow("Category") << "Category" << "" << host::toPixels({255, 565, 4525, 465});
        QTest::newRow("CAREER_LADDER") << "CAREER_LADDER" << "" << host::toPixels({5370, 975, 270, 360});
        QTest::newRow("SSN") << "SSN" << "" << host::toPixels({804, 158, 1320, 300});
        QTest::newRow("ZIP") << "ZIP" << "" << host::toPixels({4164, 3098, 1230, 300});
        QTest::newRow("SALHIST") << "SALHIST" << "A1" << host::toPixels({132, 150, 6063, 2115});
        QTest::newRow("Net_Pay2") << "Net_Pay2" << "A1" << host::toPixels({2787, 2760, 690, 300});
        QTest::newRow("Begin_Calc") << "Begin_Calc" << "" << host::toPixels({4284, 270, 1725, 495});
        QTest::newRow("Answer") << "Answer" << "" << host::toPixels({1479, 1770, 2490, 270});
        QTest::newRow("name line") << "NAME" << "" << host::toPixels({1134, 120, 2430, 240});
        QTest::newRow("employee list") << "SALARY" << "page" << host::toPixels({75, 946, 2520, 4229});
    }
    void objectsStandInTheirPlaces() {
        QFETCH(QString, object);
        QFETCH(QString, container);
        QFETCH(QRect, at);
        f->open();
        // geometry() is relative to the parent widget, so a field inside A1 is measured from the
        // corner of A1 and not from that of the page.
        QWidget* w = f->widget(object);
        QVERIFY(w);
        // A list or table shows whole rows only: it may end above its designed bottom.
        if (object == "SALHIST" || object == "SALARY") {
            QCOMPARE(w->geometry().topLeft(), at.topLeft());
            QCOMPARE(w->width(), at.width());
            // The height may fall short by less than 270 twips, slightly more than the 255 of a
            // history row, so no more than about one row may be missing.
            QVERIFY(w->height() <= at.height() && w->height() > at.height() - host::twipsToPixels(270));
        } else {
            // Edges are rounded where they stand on the page: a pixel either way.
            const QMargins off(w->geometry().left() - at.left(), w->geometry().top() - at.top(),
                               at.right() - w->geometry().right(), at.bottom() - w->geometry().bottom());
            QVERIFY2(std::abs(off.left()) <= 1 && std::abs(off.top()) <= 1 && std::abs(off.right()) <= 1 &&
                         std::abs(off.bottom()) <= 1,
                     qPrintable(QString("%1 %2 %3 %4").arg(off.left()).arg(off.top()).arg(off.right()).arg(off.bottom())));
        }
        if (!container.isEmpty())
            QCOMPARE(w->parentWidget()->objectName(), container);
    }

    void looksAndLabels() {
        auto& form = f->open();
        // Input fields are white and framed, display fields transparent.
        QVERIFY(line("POSITION")->styleSheet().contains("background: #ffffff"));
        QVERIFY(line("TotalPay")->styleSheet().contains("transparent"));
        QVERIFY(!line("TotalPay")->hasFrame());
        QVERIFY(line("POSITION")->isReadOnly());  // the viewing form offers no typing
        QCOMPARE(qobject_cast<QAbstractButton*>(f->widget("Begin_Calc"))->text(), QString("Begin Calc."));
        QStringList labels;
        for (auto* l : form.page()->findChildren<QLabel*>())
            labels << l->text();
        // contains() on the list wants a whole caption, letter for letter, so the spellings here
        // must be exactly those on the form.
        for (const char* text : {"Carrer Ladder:", "Date of Seperation:", "Reason for Seperation:", "Overtime:",
                                 "Net % increase (JAN - SEPT):", "Total Paid:", "Year(s)", "Mailing Address"})
            QVERIFY2(labels.contains(text), text);
    }

    // An empty field name stands for the calculated total, which has no plain name and is fetched
    // by totalPaidField().
    void fieldsShowTheirFormats_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("money, Windows $") << "TotalPay" << "$13,200.00";
        QTest::newRow("number, Windows #") << "Net_Pay1" << "3.00";
        // The format decides the decimals, not the value: 3.0 shows as 3.00 here, while 12.0 shows
        // as 12 in the next row.
        QTest::newRow("number, General") << "WorkYear" << "12";
        QTest::newRow("blank number") << "WorkMonth" << "";
        QTest::newRow("date, mm/dd/yy") << "DATE_this_grade" << "10/01/95";
        QTest::newRow("text") << "PAY_GRADE" << "12";
        QTest::newRow("name line") << "NAME" << "Abbot, Ben";
        QTest::newRow("record number, Integer") << "Record_Number" << "1";
        // TotalPay 13,200 plus TotalNet 396, shown in the money format.
        QTest::newRow("calculated total") << "" << "$13,596.00";
    }
    void fieldsShowTheirFormats() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        f->open();
        QCOMPARE(field.isEmpty() ? totalPaidField()->text() : shown(field), text);
    }

    void hiddenFieldsHoldValuesUnseen() {
        auto& form = f->open();
        QVERIFY(line("Record_Number")->isHidden());
        // Two objects on the form are bound to DOS. The first is the visible one and the second
        // the hidden one, and the casts below rely on that order.
        const auto dos = form.objects("DOS");
        QCOMPARE(dos.size(), 2);
        auto* personal = qobject_cast<host::LineField*>(dos[0]);
        auto* hidden = qobject_cast<host::LineField*>(dos[1]);
        QVERIFY(!personal->isHidden() && hidden->isHidden());
        QCOMPARE(hidden->parentWidget(), form.place("panelArea"));
        QCOMPARE(personal->text(), QString("09/30/99"));
        // The same stored date in the other format: no leading zero on the month, where the
        // visible field shows 09/30/99.
        QCOMPARE(hidden->text(), QString("9/30/99"));  // Windows Short
        QCOMPARE(form.value("DOS").toDate(), QDate(1999, 9, 30));
        // The last employee has no personal row, so both fields must go blank and not keep the
        // date of the record before.
        form.PushButton("Last_Record");
        QCOMPARE(shown("Record_Number"), QString("3"));
        QVERIFY(personal->text().isEmpty() && hidden->text().isEmpty());
    }

    void radioGroupsShowTheStoredValue_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("category");  // button index, -1 for none
        QTest::addColumn<int>("exempt");
        QTest::newRow("PFTS shows PFT; Non-exempt") << 1 << 0 << 1;
        // Category holds Other, which matches no button, and Exempt was never set. Both must leave
        // the whole group unchecked.
        QTest::newRow("a value of no button; blank") << 2 << -1 << -1;
        QTest::newRow("blank") << 3 << -1 << -1;
    }
    void radioGroupsShowTheStoredValue() {
        QFETCH(int, record);
        QFETCH(int, category);
        QFETCH(int, exempt);
        auto& form = f->open();
        QCOMPARE(captionsOf("Category"), QStringList({"PFT", "Tempory", "DAE", "SDates"}));
        QCOMPARE(captionsOf("Exempt"), QStringList({"Exempt", "Non-exempt"}));
        // Record numbers count from 1, so 1 is Abbot, 2 is Baker and 3 is Cole.
        form.MovetoRecord("SALARY", record);
        QCOMPARE(chosenButton("Category"), category);
        QCOMPARE(chosenButton("Exempt"), exempt);
    }

    void choosingAButtonStoresItsValueInEditModeOnly() {
        auto& form = f->open();
        form.PushButton("Next_Record");  // Category "Other"
        // Edit() has not been called yet, so the click on DAE must neither check the button nor
        // change the stored value.
        QTest::mouseClick(buttonsOf("Category")[2], Qt::LeftButton);
        QCOMPARE(chosenButton("Category"), -1);
        QCOMPARE(form.value("Category").toString(), QString("Other"));
        form.Edit();
        QTest::mouseClick(buttonsOf("Category")[0], Qt::LeftButton);
        // The first button is captioned PFT but stores PFTS, so the value is compared and not the
        // caption.
        QCOMPARE(form.value("Category").toString(), QString("PFTS"));
        QTest::mouseClick(buttonsOf("Exempt")[0], Qt::LeftButton);
        QVERIFY(form.EndEdit().ok());
        // Read back from the store, so the check covers what EndEdit() saved and not only what the
        // form still holds.
        const auto stored = f->data.store->employeeNamed("Baker, Cy");
        QCOMPARE(stored->value("Category").toString(), QString("PFTS"));
        QCOMPARE(stored->value("Exempt").toString(), QString("Exempt"));
        QCOMPARE(chosenButton("Category"), 0);
    }

    void aValueOfNoButtonIsKeptAsStored() {
        auto& form = f->open();
        form.PushButton("Next_Record");
        form.Edit();
        // Changes an unrelated field so that the record is really saved. Category must come
        // through as Other, although its group has no button to show for it.
        typeAndLeave("POSITION", "Clerk");
        QVERIFY(form.EndEdit().ok());
        QCOMPARE(f->data.store->employeeNamed("Baker, Cy")->value("Category").toString(), QString("Other"));
    }

    void checkBoxBothWays() {
        auto& form = f->open();
        auto* box = f->widget<host::CheckField>("CAREER_LADDER");
        QVERIFY(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);  // view mode: nothing changes
        QVERIFY(box->isChecked());
        QCOMPARE(form.value("CAREER_LADDER"), QVariant(true));
        form.Edit();
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(form.value("CAREER_LADDER"), QVariant(false));
        // The edit has to end well here before the step to another record.
        QVERIFY(form.EndEdit().ok());
        QCOMPARE(f->data.store->employeeNamed("Abbot, Ben")->value("CAREER_LADDER"), QVariant(false));
        form.PushButton("Last_Record");  // blank
        QVERIFY(!box->isChecked());
        form.Edit();
        // The blank showed as unchecked, so the first click gives true.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(form.value("CAREER_LADDER"), QVariant(true));
    }

    void totalPaidFollowsItsTwoFields() {
        auto& form = f->open();
        // One pointer serves for the whole test, as the same widget is refilled on every change
        // and every record.
        auto* total = totalPaidField();
        QCOMPARE(total->text(), QString("$13,596.00"));
        form.Edit();
        form.setValue("TotalPay", 13450.0);
        // 13,450 plus the unchanged 396 makes 13,846. The total follows setValue() at once, before
        // anything is saved.
        QCOMPARE(total->text(), QString("$13,846.00"));
        form.setValue("TotalNet", QVariant());  // one blank counts as nothing
        QCOMPARE(total->text(), QString("$13,450.00"));
        form.setValue("TotalPay", QVariant());  // both blank: nothing to show
        QCOMPARE(total->text(), QString());
        // The expression also works as a name for value(), and gives null, not zero, when both
        // fields are blank.
        QVERIFY(form.value(forms::kTotalPaidExpression).isNull());
        // Drops the two blanked amounts, so that the step to the next record has nothing to save.
        form.cursor().cancelEdit();
        form.PushButton("Next_Record");  // TotalNet blank, TotalPay 5000
        QCOMPARE(total->text(), QString("$5,000.00"));
        form.PushButton("Next_Record");
        QCOMPARE(total->text(), QString());
    }

    void fieldsOfOneColumnShowOneValue() {
        auto& form = f->open();
        form.Edit();
        // Employee_name and NAME show one column. The list and the name line must follow as soon
        // as the field is left, with no EndEdit() in between.
        typeAndLeave("Employee_name", "Abbott, Ben");
        QCOMPARE(shown("NAME"), QString("Abbott, Ben"));
        QCOMPARE(list()->currentIndex().data().toString(), QString("Abbott, Ben"));
        QCOMPARE(form.value("NAME").toString(), QString("Abbott, Ben"));
    }

    void theListChoosesTheEmployeeShownEverywhere() {
        auto& form = f->open();
        QCOMPARE(list()->model()->rowCount(), 3);
        QCOMPARE(list()->currentIndex().row(), 0);
        QCOMPARE(list()->model()->index(1, 0).data().toString(), QString("Baker, Cy"));
        clickName(2);
        QCOMPARE(form.value("Employee_name").toString(), QString("Cole, Di"));
        QCOMPARE(shown("NAME"), QString("Cole, Di"));
        QCOMPARE(form.value("Record_Number").toInt(), 3);
        // The history belongs to the employee shown: none for Cole, three rows again after the
        // click back to Abbot.
        QCOMPARE(form.tableRecords("SALHIST"), 0);
        clickName(0);
        QCOMPARE(form.tableRecords("SALHIST"), 3);
        QCOMPARE(shown("TotalPay"), QString("$13,200.00"));
        // The other direction: a move made by the form's button has to carry the list's current
        // row along.
        form.PushButton("Next_Record");
        QCOMPARE(list()->currentIndex().row(), 1);
    }

    void aClickInTheListFirstTakesTheTypedValue() {
        auto& form = f->open();
        form.Edit();
        showPanel("Salary_tab");
        form.moveto("Net_Pay1");
        line("Net_Pay1")->selectAll();
        QTest::keyClicks(line("Net_Pay1"), "many");
        // The click would leave the record, so the form first tries to take "many" as a number.
        // The refusal must hold back the whole move: record, list row and typed text stay.
        clickName(1);
        QCOMPARE(f->infos, QStringList({"Value not accepted: Net % increase (OCT - DEC) expects a number: type it like 1,234.56."}));
        QCOMPARE(form.value("Record_Number").toInt(), 1);
        QCOMPARE(list()->currentIndex().row(), 0);
        QCOMPARE(shown("Net_Pay1"), QString("many"));
        line("Net_Pay1")->selectAll();
        QTest::keyClicks(line("Net_Pay1"), "4");
        clickName(1);
        QCOMPARE(form.value("Record_Number").toInt(), 2);
        // Nothing here calls EndEdit(): the second click itself takes the 4 and saves it with
        // Abbot before Baker is shown.
        QCOMPARE(f->data.store->employeeNamed("Abbot, Ben")->value("Net_Pay1").toDouble(), 4.0);
    }

    void theListReadsOnlyTheRowsInView() {
        // Replaces the fixture from init(), so that the list holds exactly the 2000 names added
        // below.
        f = std::make_unique<testing::FormFixture>();
        // Numbers are padded to four digits, so name order equals number order and row 1998 must
        // hold Employee 1998.
        for (int i = 0; i < 2000; ++i)
            f->data.addEmployee(QString("Employee %1").arg(i, 4, 10, QChar('0')));
        auto& form = f->open();
        const int atOpen = list()->pagesRead();
        QVERIFY2(atOpen <= 2, qPrintable(QString::number(atOpen)));
        form.PushButton("Last_Record");
        QCOMPARE(list()->currentIndex().row(), 1999);
        QVERIFY(list()->visualRect(list()->currentIndex()).intersects(list()->viewport()->rect()));
        QCOMPARE(list()->model()->index(1998, 0).data().toString(), QString("Employee 1998"));
        list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum() / 2);
        // Lets the view repaint at its new position; only then does it ask for the rows that came
        // into view.
        QApplication::processEvents();
        // The jump to the end and the one to the middle may cost six more pages together. Reading
        // everything in between would go far beyond that.
        QVERIFY2(list()->pagesRead() <= atOpen + 6, qPrintable(QString::number(list()->pagesRead())));
        const int scrolled = list()->pagesRead();
        form.moveto("SALARY");
        QTest::keyClicks(list(), "Emp");  // no search by typing through every name
        QCOMPARE(list()->pagesRead(), scrolled);
    }

    void historyTableFrame() {
        auto& form = f->open();
        showPanel("Salary_tab");
        auto* t = history();
        QCOMPARE(t->model()->columnCount(), 13);
        QStringList headings;
        for (int c = 0; c < 13; ++c)
            headings << t->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"Date", "Salary", "Award Amount", "PD#", "Fund\nCode", "Program\nCode",
                                        "Org\nCode", "Remarks", "Total Paid", "PerHr", "PerDay", "PerWeek",
                                        "PerPeriod"}));
        QCOMPARE(t->horizontalHeader()->height(), host::twipsToPixels(706));
        QCOMPARE(t->rowHeight(0), host::twipsToPixels(255));
        // Columns as designed, or wider where the longest value would not fit.
        QVERIFY(t->horizontalHeader()->sectionPosition(2) + t->verticalHeader()->width() >= host::twipsToPixels(2490));
        // Section positions and lengths leave out the row header, so its width is added before the
        // comparison with the designed distances, here and in the check above.
        QVERIFY(t->horizontalHeader()->length() + t->verticalHeader()->width() >= host::twipsToPixels(17161));
        QVERIFY(t->horizontalScrollBar()->maximum() > 0);  // wider than the frame: scrolls sideways
        // One row per history row, in date order, formatted by column.
        QCOMPARE(t->model()->rowCount(), 3);
        QCOMPARE(t->model()->index(0, 0).data().toString(), QString("10/01/96"));
        QCOMPARE(t->model()->index(2, 0).data().toString(), QString("01/11/98"));
        QCOMPARE(t->model()->index(0, 1).data().toString(), QString("$31,000.00"));
        QCOMPARE(t->model()->index(0, 4).data().toString(), QString("1"));
        // The 1996 row has no award, and a blank amount shows as empty text and not as $0.00.
        QCOMPARE(t->model()->index(0, 2).data().toString(), QString());
        // The current row follows the history row the methods move to.
        form.MovetoRecord("SalHist", 3);
        // Record 3 is row 2, as rows count from 0. SalHist also shows that the table is found
        // whatever the case of its name.
        QCOMPARE(t->currentIndex().row(), 2);
        QCOMPARE(form.value("Award_Amount").toDouble(), 250.0);
    }

    void aClickInTheHistoryMovesTheRowArriveAndDepartByColumn() {
        auto& form = f->open();
        showPanel("Salary_tab");
        QStringList log;
        // The inner function outlives the call that makes it, so it copies what; the log and the
        // form live as long as the test and are taken by reference.
        const auto note = [&](const char* what) {
            return [&, what](EventInfo&) {
                // Notes the current row and its award at the moment the method runs, which shows
                // whether it ran before or after the move.
                log << QString("%1 row %2 %3").arg(what).arg(form.cursor().historyIndex()).arg(form.value("Award_Amount").toString());
            };
        };
        form.setMethod("Award_Amount", Event::Arrive, note("arrive"));
        form.setMethod("Award_Amount", Event::Depart, note("depart"));
        clickCell(1, 2);
        QCOMPARE(form.cursor().historyIndex(), 1);
        QCOMPARE(history()->property("salaryCurrentColumn").toString(), QString("Award_Amount"));
        QCOMPARE(f->form->focusedObject().column, QString("Award_Amount"));
        clickCell(2, 2);  // the same column on another row: departs first, on its own row
        // Same row, other column: this departs from the award but logs no arrival, as only
        // Award_Amount has methods set here.
        clickCell(2, 1);
        // The 500 is on row 1 and the 250 on row 2. A depart that ran after the move would log row
        // 2 and 250 in second place.
        QCOMPARE(log, QStringList({"arrive row 1 500", "depart row 1 500", "arrive row 2 250", "depart row 2 250"}));
        QCOMPARE(form.cursor().historyIndex(), 2);
        QCOMPARE(history()->property("salaryCurrentColumn").toString(), QString("Salary_History"));
    }

    // The award's depart reads the value just typed, on its own row, before the move.
    void anAwardTypedInTheTableAdjustsTotalPayOnLeaving() {
        auto& form = f->open();
        form.Edit();
        showPanel("Salary_tab");
        // Arriving on the 1997 award has to note its old amount of 500, from which the depart
        // later works out the difference.
        clickCell(1, 2);
        // The first key goes to the table and opens the cell with a 7 in it; the rest goes to the
        // editor that now exists, which makes 750.
        QTest::keyClick(history(), '7');
        QTest::keyClicks(openCell(), "50");
        clickCell(2, 2);
        QCOMPARE(form.cursor().historyValue(1, "Award_Amount").toDouble(), 750.0);
        // The award rose from 500 to 750, so TotalPay goes up by 250, from 13,200 to 13,450.
        QCOMPARE(form.value("TotalPay").toDouble(), 13450.0);
        QCOMPARE(form.cursor().historyIndex(), 2);
        QCOMPARE(history()->currentIndex(), history()->model()->index(2, 2));
        QVERIFY(form.OldAmount);
        // The click has already arrived on row 2, so the noted amount is now that row's 250 and no
        // longer the 500.
        QCOMPARE(form.OldAmount->amount.toDouble(), 250.0);
    }

    void historyCellsTakeTypedValuesInEditModeOnly() {
        auto& form = f->open();
        showPanel("Salary_tab");
        clickCell(0, 1);
        QTest::keyClicks(history(), "9");
        QCOMPARE(form.cursor().historyValue(0, "Salary_History").toDouble(), 31000.0);  // view mode
        form.Edit();
        QTest::keyClick(history(), 'l');  // typing opens the cell
        auto* editor = openCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, "ots");
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(f->infos, QStringList({"Value not accepted: Salary expects a number: type it like 1,234.56."}));
        // After a refusal the same editor stays open with its text, so the user can correct it;
        // the cell's stored amount is untouched.
        QCOMPARE(editor->text(), QString("lots"));
        QCOMPARE(form.cursor().historyValue(0, "Salary_History").toDouble(), 31000.0);
        clickCell(2, 1);  // nor does a click on another row leave the cell
        // The click tries to take the text again, so it brings a second message and is held back
        // like the Tab before it.
        QCOMPARE(f->infos.size(), 2);
        QCOMPARE(form.cursor().historyIndex(), 0);
        QCOMPARE(openCell(), editor);
        QCOMPARE(editor->text(), QString("lots"));
        editor->selectAll();
        QTest::keyClicks(editor, "31500");
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(form.cursor().historyValue(0, "Salary_History").toDouble(), 31500.0);
        // An accepted Tab goes on from Salary, column 1, to Award Amount, column 2.
        QCOMPARE(history()->currentIndex().column(), 2);
        // The date column takes its picture.
        clickCell(1, 0);
        QTest::keyClick(history(), '1');
        editor = openCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, "301");
        // In a Qt mask 9 needs a digit and 0 allows a blank, so the last two places of the year
        // may stay empty. The slashes are escaped to stand for themselves.
        QCOMPARE(editor->inputMask(), QString("99\\/99\\/9900;_"));  // the year in two digits or four
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f->infos.last(), QString("Value not accepted: Date expects a date as mm/dd/yyyy or mm/dd/yy, such as 03/16/1998."));
        QCOMPARE(form.cursor().historyValue(1, "Date_History").toDate(), QDate(1997, 10, 1));
        // The cell held 13/01 with no year, refused as not a whole date. These digits make it
        // 13/01/98, which is whole but has no such month and so gets the other message.
        QTest::keyClicks(editor, "98");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f->infos.size(), 4);
        QCOMPARE(f->infos.last(), QString("Value not accepted: Date expects a date from 1900 to 2099 as mm/dd/yyyy or mm/dd/yy, such as 03/16/1998."));
        // Typing starts over from the first place, and 120197 fills the mask as 12/01/97.
        editor->selectAll();
        QTest::keyClicks(editor, "120197");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(form.cursor().historyValue(1, "Date_History").toDate(), QDate(1997, 12, 1));
        QVERIFY(form.EndEdit().ok());
    }

    void refusedInputStaysAndStoresNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << "DATE_this_grade" << "13/45/98"
                              << "This Grade expects a date from 1900 to 2099 as month-day-year, such as 3-16-1998.";
        // The text begins with a number, yet it must be refused as a whole and not cut down to 3.
        QTest::newRow("number") << "Net_Pay1" << "3 pct" << "Net % increase (OCT - DEC) expects a number: type it like 1,234.56.";
    }
    void refusedInputStaysAndStoresNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto& form = f->build();
        form.open();
        form.show();
        // The test asks below which field has the focus, and widgets get that only in an active
        // window. So it builds, opens and shows the form itself and waits.
        QVERIFY(QTest::qWaitForWindowActive(form.window()));
        form.Edit();
        // Net_Pay1 lies on this panel, which must be in front before the field can take the focus.
        if (field == "Net_Pay1")
            showPanel("Salary_tab");
        const QVariant before = form.value(field);
        typeAndLeave(field, text);
        QCOMPARE(f->infos, QStringList({"Value not accepted: " + message}));
        // The focus may come back only after further events, so this retries for a while instead
        // of comparing once.
        QTRY_COMPARE(f->focusName(), field);
        QCOMPARE(shown(field), text);
        QCOMPARE(form.value(field), before);
        // Even after Edit(), refused text must not count as a change to the record.
        QVERIFY(!form.cursor().isDirty());
    }

    void noTypingInViewMode() {
        auto& form = f->open();
        // The field can still be entered in view mode; it is the typing that must have no effect.
        form.moveto("POSITION");
        QTest::keyClicks(line("POSITION"), "Boss");
        QTest::keyClick(line("POSITION"), Qt::Key_Tab);
        QCOMPARE(shown("POSITION"), QString());
        QVERIFY(form.value("POSITION").isNull());
        QVERIFY(!form.cursor().isDirty());
    }

    void calculatorFieldsTakeTypingInEitherForm() {
        auto& form = f->open();
        showPanel("Salary_tab1");
        // No Edit() comes before this: the calculator's fields take typing in view mode as well.
        typeAndLeave("Base_Pay_Calc", "13200");
        QCOMPARE(form.value("Base_Pay_Calc").toDouble(), 13200.0);
        QCOMPARE(shown("Base_Pay_Calc"), QString("$13,200.00"));
        form.moveto("Start_Day_Calc");
        QCOMPARE(line("Start_Day_Calc")->inputMask(), QString("99\\-99\\-9900;_"));
        // Puts the cursor on the first place of the mask without selecting, so that 031698 fills
        // it from the month on.
        line("Start_Day_Calc")->home(false);
        QTest::keyClicks(line("Start_Day_Calc"), "031698");
        QTest::keyClick(line("Start_Day_Calc"), Qt::Key_Tab);
        QCOMPARE(form.value("Start_Day_Calc").toDate(), QDate(1998, 3, 16));
        // The result field belongs to the calculator too, but must not accept typing.
        QVERIFY(line("Answer")->isReadOnly());
        form.PushButton("Next_Record");  // kept across records
        QCOMPARE(form.value("Base_Pay_Calc").toDouble(), 13200.0);
    }

    void tabLinks() {
        auto& form = f->open();
        showPanel("Salary_tab1");
        // Starts from a known field, sends Tab to whatever has the focus and returns the name of
        // the widget that gets it next, or an empty string if none does.
        const auto tabFrom = [&](const char* from, Qt::KeyboardModifiers mods = {}) {
            form.moveto(from);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        QCOMPARE(tabFrom("Base_Pay_Calc"), QString("Start_Day_Calc"));
        QCOMPARE(tabFrom("Start_Day_Calc"), QString("Stop_Day_Calc"));
        QCOMPARE(tabFrom("Stop_Day_Calc"), QString("Begin_Calc"));
        // The four calculator objects form a ring: the button leads back to the first field, and
        // Shift+Tab runs the same links backwards.
        QCOMPARE(tabFrom("Begin_Calc"), QString("Base_Pay_Calc"));
        QCOMPARE(tabFrom("Base_Pay_Calc", Qt::ShiftModifier), QString("Begin_Calc"));
        QCOMPARE(tabFrom("Start_Day_Calc", Qt::ShiftModifier), QString("Base_Pay_Calc"));
        showPanel("Salary_tab");
        QCOMPARE(tabFrom("Net_Pay1"), QString("Net_Pay2"));
        showPanel("Summary_Tab");
        QCOMPARE(tabFrom("DATE_NEXT_step"), QString("CAREER_LADDER"));
        // The list lies outside the panels, and Tab leads from it to the name field.
        QCOMPARE(tabFrom("SALARY"), QString("Employee_name"));
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc file has to be included
// after the class because Q_OBJECT is used in a source file.
QTEST_MAIN(TestContents)
#include "test_contents.moc"
