/*
 * Drives the two forms with simulated mouse and key input and compares the rows of the change log
 * window with what the fixture and the typed edits put in the log. A fresh fixture is built before
 * each test; the test then opens a form and stores it in the shared pointer that the helpers work
 * on, so no helper may be called before that. The log window is modal, so it is read and closed
 * from a timer callback that runs while the shortcut's key press is still being handled.
 */
#include "host/changes_view.h"
#include "host/formats.h"
#include "support/form_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace salary;

// The "Changes" command of both forms, opened by the form host as the program opens
// them: a save typed in PAYDESK, then the employee's log in its window.
class TestChangesView : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    // Null until a test opens a form through the fixture's form host. It is cleared before the
    // fixture goes, so it is not left pointing at a destroyed form.
    host::Form* form = nullptr;

    QTableView* history() const { return form->objectAs<QTableView>("SALHIST"); }
    // Looks for an object of that name first, then for a button containing a label with that text,
    // so a caller can pass either.
    void click(const QString& button) {
        QWidget* w = form->object(button);
        if (!w)
            for (auto* b : form->page()->findChildren<QPushButton*>())
                for (auto* label : b->findChildren<QLabel*>())
                    if (label->text() == button)
                        w = b;
        QVERIFY2(w, qPrintable("no button " + button));
        QTest::mouseClick(w, Qt::LeftButton);
    }
    void typeCell(int row, const QString& caption, const QString& text) {
        int col = -1;
        for (int c = 0; c < history()->model()->columnCount(); ++c)
            if (history()->model()->headerData(c, Qt::Horizontal).toString() == caption)
                col = c;
        QVERIFY(col >= 0);
        const QModelIndex index = history()->model()->index(row, col);
        // The click is aimed at the cell's place in the viewport, so the cell has to be scrolled
        // into view before its rectangle is taken.
        history()->scrollTo(index);
        QTest::mouseClick(history()->viewport(), Qt::LeftButton, {}, history()->visualRect(index).center());
        // The first character goes to the table, which opens the cell's editor; the rest go to
        // that editor. For "125.50" the table gets 1 and the line edit gets 25.50.
        QTest::keyClick(history(), text.at(0).toLatin1());
        for (auto* e : history()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                QTest::keyClicks(e, text.mid(1));
    }
    // Runs the command by its shortcut and reads the table of the window it opens.
    QStringList changesShown(const QString& screenshot = {}) {
        QStringList rows;
        bool editable = false;
        // Must be set before the key press below: that call does not return while the modal window
        // is open, so code after it could not read the window.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<host::ChangesDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QTableWidget* t = dialog->table();
            for (int r = 0; r < t->rowCount(); ++r) {
                QStringList cells;
                // Starts at column 1, so the first column is left out of the text the tests
                // compare.
                for (int c = 1; c < t->columnCount(); ++c)
                    cells << t->item(r, c)->text();
                rows << cells.join(" | ");
            }
            if (t->rowCount() > 0) {
                // A user trying to change a cell: a double click, then typing.
                const QRect cell = t->visualItemRect(t->item(0, 3));
                QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::keyClicks(t, "x");
                // Either sign counts as editable: the typed x reached the cell's text, or an
                // editor is open over the cell.
                editable = t->item(0, 3)->text().contains('x') || t->indexWidget(t->model()->index(0, 3));
            }
            if (!screenshot.isEmpty())
                dialog->grab().save(screenshot);
            // Closes the window, which lets the key press below return.
            dialog->reject();
        });
        QTest::keyClick(form->window(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        // The extra row upsets the row count or list each test compares, so all of them also check
        // that the table is read-only.
        if (editable)
            rows << "editable";
        return rows;
    }

private slots:
    void init() {
        // Baker's three added rows are the log entries the tests expect, in this order. Carter
        // gives the form a second record to move to.
        f = std::make_unique<testing::FormFixture>();
        f->data.store->setChangeSource("import-csv");
        f->data.addEmployee("Baker", {{"POSITION", "Clerk"}});
        f->data.addPersonal("Baker", {{"SSN", "000-00-0001"}});
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addEmployee("Carter");
    }
    void cleanup() {
        form = nullptr;
        f.reset();
    }

    void aSaveInPaydeskShowsNewestFirst() {
        form = f->formHost.openForm("PAYDESK");
        QVERIFY2(form, qPrintable(f->formHost.lastError()));
        QVERIFY(QTest::qWaitForWindowActive(form->window()));
        auto* menu = form->window()->findChild<QMenuBar*>();
        QVERIFY(menu);
        QAction* changes = form->window()->findChild<QAction*>("Changes");
        QVERIFY(changes && changes->text() == "&Changes");
        QTest::mouseClick(form->object("Salary_tab"), Qt::LeftButton, {}, QPoint(5, 5));
        typeCell(0, "PerDay", "125.50");
        click("Save");
        // The record is stored when the user leaves it.
        click("Next_Record");
        // Returns to Baker, whose log the window is to show.
        click("Prev_Record");
        QCOMPARE(f->data.store->historyOf("Baker").front().value("PerDay").toDouble(), 125.5);
        const QString me = model::Store::currentOsUser();
        const QStringList shown = changesShown(QStringLiteral("/tmp/salary-changes-view.png"));
        // Three rows from init and the edit. Newest first, they are the edit, the history row, the
        // personal data and the employee.
        QCOMPARE(shown.size(), 4);
        // Named and shown as the form names and shows them.
        const auto money = [](double v) { return host::formatValue(host::DisplayFormat::WindowsCurrency, v); };
        QCOMPARE(shown[0], QString("%1 | history PerDay | %2 \u2192 %3").arg(me, money(110.0), money(125.5)));
        // Makes sure the currency format really changes the number; otherwise the comparison above
        // could not tell a formatted value from a raw one.
        QVERIFY(money(110.0) != "110.0");
        QCOMPARE(shown[3], me + " | employee added | Employee Name: Baker, Position: Clerk");
        QVERIFY(shown[2].contains("000-00-0001"));  // the update right: nothing hidden
    }

    // Added rows are named by what they are to the user, not by their table.
    void eachAddedRowIsNamedAsTheFormNamesItsTable() {
        form = f->formHost.openForm("SALARY");
        QVERIFY2(form, qPrintable(f->formHost.lastError()));
        QVERIFY(QTest::qWaitForWindowActive(form->window()));
        QStringList fields;
        for (const QString& row : changesShown())
            fields << row.section(" | ", 1, 1);
        QCOMPARE(fields, QStringList({"history row added", "personal data added", "employee added"}));
    }

    void theViewingFormHidesPersonalValuesFromUsersNotAllowed() {
        QString error;
        bool restricted = false;
        QVERIFY(f->data.store->changePersonalReaders(model::PersonalChange::Restrict, {}, &restricted, &error));
        // The last holder keeps the right: another holds it first.
        QVERIFY(f->data.store->grant(QStringLiteral("clerk"), &error));
        QVERIFY(f->data.store->revoke(model::Store::currentOsUser(), &error));
        form = f->formHost.openForm("SALARY");
        QVERIFY2(form, qPrintable(f->formHost.lastError()));
        QVERIFY(QTest::qWaitForWindowActive(form->window()));
        const QStringList shown = changesShown();
        // Hiding a value does not drop its entry: all three rows made by init are still listed.
        QCOMPARE(shown.size(), 3);
        QVERIFY2(!shown.join('\n').contains("000-00-0001"), qPrintable(shown.join('\n')));
        // Ordinary values stay readable, so the restriction covers the personal ones and not the
        // whole log.
        QVERIFY(shown.join('\n').contains("Clerk"));
    }
};

QTEST_MAIN(TestChangesView)
#include "test_changes_view.moc"
