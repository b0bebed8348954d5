/*
 * Sends real Qt key and mouse events to a form's widgets and checks which event methods run, in
 * what order, and whether the standard handling follows. init() builds a new form for each test
 * and sets form-level methods that write to the shared log; a test then adds methods for single
 * objects and compares the log or the text of the line edit. The last tests check the focus events
 * and the nesting of held screen updates.
 */
#include "host/form.h"
#include "host/page_objects.h"
#include "support/employee_tables.h"
#include "support/test_store.h"

#include <QLineEdit>
#include <QtTest>

using namespace salary;
using host::Event;
using host::EventInfo;

// A form with a tab (a box holding a caption text) and a line edit, whose methods
// write what they see into a log.
class TestEventDispatch : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    // Built on *data->store, so it must go before data does. Being declared after data, it is also
    // destroyed before it.
    std::unique_ptr<host::Form> form;
    QStringList log;
    // Both pointers are set anew by init() and belong to the current form's page; nothing here
    // deletes them.
    QLineEdit* edit = nullptr;
    QWidget* caption = nullptr;

private slots:
    void init() {
        data = std::make_unique<testing::TestStore>();
        form = std::make_unique<host::Form>("TEST", *data->store, testing::employeeTables());
        form->fillPage();
        QWidget* tab = form->addObject(host::makeBox(host::BoxFill::None, host::FrameLook::Panel), nullptr, "Tab", {0, 0, 1500, 600});
        caption = form->addObject(host::makeText("TAB", host::FontFace::Arial10), tab, {}, {100, 100, 1200, 300});
        edit = new QLineEdit;
        form->addObject(edit, nullptr, "Field", {0, 1000, 2000, 300});
        // One test object serves all the tests, so entries of the test before would still be in
        // the log.
        log.clear();
        form->setFormMethod(Event::KeyPhysical, [this](EventInfo& e) {
            log << QString("form %1 %2").arg(e.isPreFilter() ? "pre" : "own", e.VChar());
        });
        form->setFormMethod(Event::MouseDown, [this](EventInfo& e) { log << "form mouseDown " + e.target(); });
        form->open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    }
    // Drops the form while its store still exists, because the next init() replaces data before it
    // replaces the form.
    void cleanup() { form.reset(); }

    void formSeesTheEventFirstThenTheObject() {
        // The object was added as "Field": names are matched without regard to case.
        form->setMethod("field", Event::KeyPhysical, [this](EventInfo& e) { log << "field " + e.VChar(); });
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(log, QStringList({"form pre VK_A", "field VK_A"}));
        QCOMPARE(edit->text(), QString("a"));  // then the standard handling
    }

    void disableDefaultSkipsTheStandardHandling() {
        form->setMethod("Field", Event::KeyPhysical, [](EventInfo& e) { e.DisableDefault(); });
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QString());
    }

    void doDefaultRunsTheStandardHandlingAtOnce() {
        form->setMethod("Field", Event::KeyPhysical, [this](EventInfo& e) {
            // doDefault() types the letter while the method is still running, so the log already
            // sees "b". With the default disabled, it is not typed again afterwards, which would
            // give "bb".
            e.DisableDefault();
            e.doDefault();
            log << "after default: " + edit->text();
        });
        QTest::keyClick(edit, Qt::Key_B);
        QCOMPARE(log.last(), QString("after default: b"));
        QCOMPARE(edit->text(), QString("b"));  // once, not twice
    }

    void unhandledEventGoesOnToTheContainer() {
        int presses = 0;
        form->setMethod("TAB", Event::MouseDown, [&](EventInfo&) { ++presses; });
        // The caption has no method of its own, so the press goes on to the box around it. It was
        // also added without a name, which is why the form logs an empty target.
        QTest::mouseClick(caption, Qt::LeftButton);
        QCOMPARE(presses, 1);
        QCOMPARE(log, QStringList({"form mouseDown "}));
    }

    void arriveAndDepartFollowTheFocus() {
        // Takes the focus off the field first, so that the later move to it is a real arrival.
        form->moveto("Tab");
        QStringList seen;
        form->setMethod("Field", Event::Arrive, [&](EventInfo&) { seen << "arrive"; });
        form->setMethod("Field", Event::Depart, [&](EventInfo&) { seen << "depart"; });
        form->moveto("field");
        form->moveto("Tab");
        QCOMPARE(seen, QStringList({"arrive", "depart"}));
    }

    void screenUpdatesHeldUntilReleased() {
        form->delayScreenUpdates(true);
        // Holds are counted: after two of them the first release leaves updates off, and the
        // second turns them on.
        form->delayScreenUpdates(true);
        QVERIFY(!form->window()->updatesEnabled());
        form->delayScreenUpdates(false);
        QVERIFY(!form->window()->updatesEnabled());
        form->delayScreenUpdates(false);
        QVERIFY(form->window()->updatesEnabled());
    }
};

QTEST_MAIN(TestEventDispatch)
#include "test_event_dispatch.moc"
