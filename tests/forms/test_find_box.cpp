/*
 * Works the find box with key clicks, then compares the employee shown on the form and the text of
 * the box's status label. A fresh fixture with four employees is built before each run of a test,
 * and the test opens the form itself before touching the box. Keys go in through the form's name
 * field or through the box's own text line, because F3 has to work from both.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "forms/salary/find_box.h"
#include "support/form_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace salary;

// The find box of both forms: Ctrl+F, the start of a name in any case, Enter for the
// first employee, F3 for the next; nothing found says so and the form stays.
class TestFindBox : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    QString shown() const { return f->form->value("Employee_name").toString(); }
    int record() const { return f->form->value("Record_Number").toInt(); }
    // Gives null while the window has no such direct child. status() and typeInBox() use the
    // result unchecked, so the box must exist before they run.
    forms::FindBox* box() const {
        return f->form->window()->findChild<forms::FindBox*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QString status() const { return box()->findChild<QLabel*>("findStatus")->text(); }
    void typeInForm(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        f->form->window()->activateWindow();
        QTest::keyClick(f->widget<QWidget>("Employee_name"), key, modifiers);
    }
    void typeInBox(const QString& text) {
        auto* line = box()->findChild<QLineEdit*>("findText");
        // Selects what an earlier search left so that the new text replaces it: after "baker",
        // typing "xyz" searches for "xyz", not "bakerxyz".
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        f = std::make_unique<testing::FormFixture>();
        // Two names share a start, giving a first and a next match at records 2 and 3, and CLARK
        // at record 4 has nobody after it.
        for (const char* name : {"ADAMS, KARL", "BAKER, ANNA", "BAKER, OTTO", "CLARK, NORA"})
            f->data.addEmployee(name);
    }
    void cleanup() { f.reset(); }

    void findsTheFirstThenTheNext_data() {
        QTest::addColumn<bool>("maintenance");
        QTest::newRow("SALARY") << false;
        QTest::newRow("PAYDESK") << true;
    }
    void findsTheFirstThenTheNext() {
        QFETCH(bool, maintenance);
        f->open(maintenance ? forms::maintenanceVariant() : forms::viewingVariant());
        QCOMPARE(shown(), QString("ADAMS, KARL"));
        typeInForm(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(box() && box()->isVisible());

        typeInBox("baker");
        QCOMPARE(shown(), QString("BAKER, ANNA"));
        QCOMPARE(record(), 2);
        QCOMPARE(status(), QString("Found BAKER, ANNA."));

        QTest::keyClick(box()->findChild<QLineEdit*>("findText"), Qt::Key_F3);
        QCOMPARE(shown(), QString("BAKER, OTTO"));
        QCOMPARE(record(), 3);

        // No third one: the form stays.
        QTest::keyClick(box()->findChild<QLineEdit*>("findText"), Qt::Key_F3);
        QCOMPARE(shown(), QString("BAKER, OTTO"));
        QCOMPARE(status(), QString("No employee after BAKER, OTTO has a name starting with \"baker\"."));

        typeInBox("xyz");
        QCOMPARE(shown(), QString("BAKER, OTTO"));
        QCOMPARE(status(), QString("No employee's name starts with \"xyz\"."));
        // A search that finds nothing reports through the label, without a beep.
        QCOMPARE(f->beeps, 0);
    }

    void f3InTheFormAtTheLastEmployee() {
        f->open();
        typeInForm(Qt::Key_F, Qt::ControlModifier);
        typeInBox("c");
        QCOMPARE(shown(), QString("CLARK, NORA"));
        QCOMPARE(record(), 4);
        box()->hide();
        // F3 repeats the search for the "c" typed earlier although the box is hidden; with nothing
        // after record 4, it brings the box back so that the message is seen.
        typeInForm(Qt::Key_F3);
        QCOMPARE(shown(), QString("CLARK, NORA"));
        QCOMPARE(record(), 4);
        QVERIFY(box()->isVisible());
        QCOMPARE(status(), QString("No employee after CLARK, NORA has a name starting with \"c\"."));
        // All of it shows, on as many lines as it takes, inside the box.
        auto* label = box()->findChild<QLabel*>("findStatus");
        // Lets pending layout work run before the label is measured, as its text has just changed.
        QTest::qWait(20);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(box()->rect().contains(QRect(label->mapTo(box(), QPoint(0, 0)), label->size())));
    }

    void f3BeforeAnyTextOpensTheBox() {
        f->open();
        typeInForm(Qt::Key_F3);
        QVERIFY(box() && box()->isVisible());
        QCOMPARE(status(), QString("Type the start of a name."));
        QCOMPARE(shown(), QString("ADAMS, KARL"));
    }
};

QTEST_MAIN(TestFindBox)
#include "test_find_box.moc"
