/*
 * Drives the form through a conflict: a typed position is still unsaved when a second data session
 * stores another position and a new pay grade for the same employee. init leaves each test at that
 * point, so its first move, close or Ctrl+S meets the conflict. answerWith has to be called before
 * that action, because it sets up the click on the dialog. The tests then compare the question
 * count, the form and the store, which is read directly and not through the form.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/conflict_answer.h"
#include "support/form_driver.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QtTest>

using namespace salary;

// Another user stored the record while it was being changed here: the user is asked
// once what to do, and whatever the answer, the next move or close goes ahead.
class TestConflict : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;
    int asked = 0;
    QStringList dialogRows;  // "field | theirs | mine" as the dialog listed them

    static QStringList rowsOf(const QTableWidget* table) {
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(" | ");
        }
        return rows;
    }
    // When the conflict dialog comes up, clicks the button captioned `choice`.
    void answerWith(const QString& choice) {
        // The callback runs while the dialog still exists, so its table is copied into dialogRows
        // as plain text and can be checked after the dialog has gone.
        testing::answerConflict(this, choice, [this](QDialog& dialog) {
            ++asked;
            dialogRows = rowsOf(dialog.findChild<QTableWidget*>("values"));
        });
    }
    // Another desktop stores its change of Baker's position and pay grade.
    void anotherUserStores() {
        auto other = f->data.open();
        const auto row = *other->employeeNamed("Baker");
        auto changed = row;
        // POSITION clashes with the value typed in the form. PAY_GRADE is changed on this side
        // alone, so it shows whether the other user's change survives.
        changed.setValue("POSITION", "Theirs");
        changed.setValue("PAY_GRADE", "07");
        QVERIFY(other->apply({{model::RowChange::Kind::Update, row, changed}}).ok());
    }
    QVariant stored(const char* field) const { return f->data.store->employeeNamed("Baker")->value(field); }
    QWidget* unstoredEditsWindow() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "unstoredEdits" && w->isVisible())
                return w;
        return nullptr;
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker", {{"POSITION", "Clerk"}, {"PAY_GRADE", "05"}});
        f->data.addHistory("Baker", QDate(1998, 1, 11), {{"PerDay", 120.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        asked = 0;
        dialogRows.clear();
        f->open(forms::maintenanceVariant());
        // The form opens on the first employee, and the second is the one under test. The typing
        // has to come before anotherUserStores, so that the form has read the older row.
        user->click("Next_Record");
        user->typeInto("POSITION", "Mine");
        anotherUserStores();
    }
    void cleanup() {
        // This is a window of its own: left open, it could be found by unstoredEditsWindow in the
        // next test. The driver is built on the fixture, so it is released first.
        if (QWidget* w = unstoredEditsWindow())
            w->close();
        user.reset();
        f.reset();
    }

    void eachChoiceIsAskedOnceAndTheNextMoveGoesOn_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("shownAfter");     // Employee_name after the move that met the conflict
        QTest::addColumn<QVariant>("position");      // stored
        QTest::addColumn<bool>("listsMine");
        QTest::newRow("store mine") << "Store mine over theirs" << "Adams" << QVariant("Mine") << false;
        QTest::newRow("drop mine") << "Drop mine, show theirs" << "Baker" << QVariant("Theirs") << false;
        QTest::newRow("list mine") << "Show theirs, list mine" << "Baker" << QVariant("Theirs") << true;
    }
    void eachChoiceIsAskedOnceAndTheNextMoveGoesOn() {
        QFETCH(QString, choice);
        QFETCH(QString, shownAfter);
        QFETCH(QVariant, position);
        QFETCH(bool, listsMine);
        user->clickTab("Salary_tab");
        // This second unsaved edit gives the dialog its second row, although the other user
        // changed no history.
        user->typeCell(0, "PerDay", "130");
        answerWith(choice);
        user->click("Prev_Record");
        QCOMPARE(asked, 1);
        QVERIFY2(dialogRows.size() == 2 && dialogRows[0].startsWith("Position | Theirs | Mine") &&
                     dialogRows[1].startsWith("Salary history 01/11/98: PerDay | "),
                 qPrintable(dialogRows.join('\n')));
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        QCOMPARE(f->form->value("Employee_name").toString(), shownAfter);
        QCOMPARE(stored("POSITION"), position);
        QCOMPARE(stored("PAY_GRADE"), QVariant("07"));  // theirs, whatever the choice: not changed here
        const double perDay = f->data.store->historyOf("Baker").front().value("PerDay").toDouble();
        // Storing mine writes 130 along with the position. The other two choices stay on the
        // second employee and leave the stored 120.
        QCOMPARE(perDay, listsMine || shownAfter == "Baker" ? 120.0 : 130.0);
        QCOMPARE(unstoredEditsWindow() != nullptr, listsMine);
        if (shownAfter == "Baker")
            QCOMPARE(user->field("POSITION")->text(), QString("Theirs"));
        // Nothing is asked again.
        user->click("Prev_Record");
        user->click("Next_Record");
        QCOMPARE(asked, 1);
        QVERIFY(f->infos.isEmpty());
    }

    void closingAsksOnceToo() {
        answerWith("Drop mine, show theirs");
        f->form->window()->close();
        QCOMPARE(asked, 1);
        // The first close is used up by the question and leaves the form open. The second one goes
        // through without asking.
        QVERIFY(!f->form->isClosed());
        f->form->window()->close();
        QVERIFY(f->form->isClosed());
        QCOMPARE(asked, 1);
        QCOMPARE(stored("POSITION"), QVariant("Theirs"));
    }

    void storingWithCtrlSAsksTheSame() {
        answerWith("Store mine over theirs");
        QTest::keyClick(user->field("POSITION"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QCOMPARE(stored("POSITION"), QVariant("Mine"));
        QCOMPARE(stored("PAY_GRADE"), QVariant("07"));
        // The field was not edited here, yet it shows 07 without a move to another record: storing
        // also brings in the other user's value.
        QCOMPARE(user->field("PAY_GRADE")->text(), QString("07"));
        QVERIFY(f->infos.isEmpty());
    }
};

QTEST_MAIN(TestConflict)
#include "test_conflict.moc"
