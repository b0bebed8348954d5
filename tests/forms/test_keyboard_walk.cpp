#include "forms/paydesk/paydesk_variant.h"
#include "host/focus_outline.h"
#include "host/page_tab.h"
#include "support/form_driver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace salary;

// The whole form walked with the keyboard alone: F6 between the page's regions, the
// arrows and Space or Enter on the tabs, Tab through each panel.
class TestKeyboardWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QVERIFY(focus());
        QTest::keyClick(focus(), k, mods);
    }
    // What a screen reader says the widget in focus is.
    static QString focusName() {
        return focus() ? QAccessible::queryAccessibleInterface(focus())->text(QAccessible::Name) : QString("(no focus)");
    }
    QStringList visiblePanels() const {
        QStringList shown;
        for (const char* p : {"Summary", "Personal", "Salary1", "CalcForm"})
            if (f->form->visible(p))
                shown << p;
        return shown;
    }
    // The text of the label that names the widget (or the radio group it belongs to).
    QString labelOf(const QWidget* w) const {
        for (auto* label : f->form->page()->findChildren<QLabel*>())
            if (label->buddy() && (label->buddy() == w || label->buddy()->isAncestorOf(w)))
                return label->text().remove(':');
        return {};
    }
    // The ring of the focus stands round the widget in focus, or the table it edits in.
    void checkFocusShown() const {
        auto* ring = f->form->page()->findChild<host::FocusOutline*>();
        QVERIFY(ring);
        QVERIFY2(ring->isVisible(), qPrintable(focusName()));
        QWidget* shown = focus();
        while (shown->parentWidget() && !shown->geometry().isValid())
            shown = shown->parentWidget();
        const QRect at(shown->mapTo(f->form->page(), QPoint(0, 0)), shown->size());
        QVERIFY2(ring->geometry().contains(at) && ring->geometry().adjusted(3, 3, -3, -3).intersects(at),
                 qPrintable(focusName()));
    }
    // Tab from stop to stop until a tab of the page, or back at the first stop.
    QStringList tabThrough() const {
        QStringList names{focusName()};
        QWidget* first = focus();
        for (int i = 0; i < 40; ++i) {
            checkFocusShown();
            if (const QString label = labelOf(focus()); !label.isEmpty() && !qobject_cast<QAbstractButton*>(focus()))
                if (focusName() != label)
                    return {"named " + focusName() + ", labelled " + label};
            key(Qt::Key_Tab);
            if (focus() == first || qobject_cast<host::PageTab*>(focus()))
                return names;
            names << focusName();
        }
        return names;
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Abbot, Ben");
        f->data.addEmployee("Baker, Cy");
    }
    void cleanup() { f.reset(); }

    void wholeFormByKeyboardAlone() {
        f->open();
        QCOMPARE(focusName(), QString("Employee Name"));
        // A radio group is one stop; its arrows choose within it.
        QCOMPARE(tabThrough(), QStringList({"Employee Name", "Work Year", "PFT", "Exempt", "Service Time", "Service Time, Month(s)",
                                            "Service Time, Day(s)", "Position", "Pay Grade", "This Grade",
                                            "Next Grade", "Pay Step", "This Step", "Next Step", "Carrer Ladder"}));
        // Tab goes on from the panel's last field to the tab of the panel on display.
        QCOMPARE(focusName(), QString("SUMMARY"));
        checkFocusShown();
        key(Qt::Key_Right);
        QCOMPARE(focusName(), QString("PERSONAL"));
        QCOMPARE(visiblePanels(), QStringList({"Summary"}));  // moving along the tabs presses none
        key(Qt::Key_Space);
        QCOMPARE(visiblePanels(), QStringList({"Personal"}));
        QCOMPARE(tabThrough(), QStringList({"SSN", "Date of Birth", "Service comp. date", "Entered on Duty",
                                            "Date of Seperation", "Phone #", "Reason for Seperation",
                                            "Mailing Address, line 1", "Mailing Address, line 2",
                                            "Mailing Address, city", "Mailing Address, state",
                                            "Mailing Address, ZIP code"}));
        QCOMPARE(focusName(), QString("PERSONAL"));  // the tabs are one stop: the tab on display
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        QCOMPARE(visiblePanels(), QStringList({"Salary1"}));
        QCOMPARE(focusName(), QString("Net % increase (OCT - DEC)"));
        QCOMPARE(tabThrough(), QStringList({"Net % increase (OCT - DEC)", "Net % increase (JAN - SEPT)",
                                            "Date to Start JAN increase", "Total Net Paid", "Total Salary Paid",
                                            "Total Paid"}));
        QCOMPARE(focusName(), QString("SALARY"));
        key(Qt::Key_Right);
        key(Qt::Key_Enter);
        QCOMPARE(visiblePanels(), QStringList({"CalcForm"}));
        // The calculator's fields are a closed ring; F6 leaves it for the tabs.
        QCOMPARE(tabThrough(), QStringList({"Base Pay", "Day to Begin", "Day to End", "Begin Calc."}));
        QCOMPARE(focusName(), QString("Base Pay"));
        key(Qt::Key_F6);
        QCOMPARE(focusName(), QString("CALC"));
        key(Qt::Key_Right);  // round to the first
        QCOMPARE(focusName(), QString("SUMMARY"));
        key(Qt::Key_Space);
        QCOMPARE(visiblePanels(), QStringList({"Summary"}));
        QCOMPARE(focusName(), QString("Employee Name"));
    }

    void f6GoesFromRegionToRegion_data() {
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QStringList>("forward");
        QTest::newRow("SALARY") << false
                                << QStringList{"SUMMARY", "MAINTANENCE", "Employees", "Employee Name", "SUMMARY"};
        QTest::newRow("PAYDESK") << true << QStringList{"SUMMARY", "DONE", "Employees", "Employee Name", "SUMMARY"};
    }
    void f6GoesFromRegionToRegion() {
        QFETCH(bool, maintenance);
        QFETCH(QStringList, forward);
        f->open(maintenance ? forms::maintenanceVariant() : forms::viewingVariant());
        const QString title = f->form->window()->windowTitle();
        QStringList seen;
        for (int i = 0; i < forward.size(); ++i) {
            key(Qt::Key_F6);
            seen << focusName();
        }
        QCOMPARE(seen, forward);
        // Back the other way, and into a region where the focus last was in it.
        key(Qt::Key_Right);
        QCOMPARE(focusName(), QString("PERSONAL"));
        key(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focusName(), QString("Employee Name"));
        key(Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Work Year"));
        key(Qt::Key_F6);
        key(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focusName(), QString("Work Year"));
        // The tabs are entered at the tab of the panel on display, however it was chosen.
        testing::FormDriver{*f}.clickTab("Salary_tab");
        key(Qt::Key_F6);
        QCOMPARE(focusName(), QString("SALARY"));
        QCOMPARE(f->beeps, 0);
        QCOMPARE(f->form->window()->windowTitle(), title);  // nothing changed on the way
    }

    // What a key on a tab does is what its mouse press does: the panel and the focus.
    void keyOnTabIsItsPress_data() {
        QTest::addColumn<int>("pressKey");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void keyOnTabIsItsPress() {
        QFETCH(int, pressKey);
        f->open(forms::maintenanceVariant());
        const QString title = f->form->window()->windowTitle();
        for (const char* tab : {"Personal_Tab", "Salary_tab", "Salary_tab1", "Summary_Tab"}) {
            testing::FormDriver{*f}.clickTab(tab);
            const QStringList byMouse = visiblePanels();
            const QString focusByMouse = focusName();
            testing::FormDriver{*f}.clickTab(tab == QString("Summary_Tab") ? "Personal_Tab" : "Summary_Tab");
            key(Qt::Key_F6);
            while (focus() != f->widget(tab))
                key(Qt::Key_Right);
            key(Qt::Key(pressKey));
            QCOMPARE(visiblePanels(), byMouse);
            QCOMPARE(focusName(), focusByMouse);
        }
        QCOMPARE(f->form->window()->windowTitle(), title);
        QVERIFY(f->infos.isEmpty());
    }

    void buttonsAndTabsHaveNamesAndTips() {
        f->open(forms::maintenanceVariant());
        for (auto* w : f->form->page()->findChildren<QWidget*>()) {
            if ((!qobject_cast<QAbstractButton*>(w) && !qobject_cast<host::PageTab*>(w)) || w->focusPolicy() == Qt::NoFocus)
                continue;
            QVERIFY2(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName()));
            if (!qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w))
                QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->accessibleName()));
        }
    }
};

QTEST_MAIN(TestKeyboardWalk)
#include "test_keyboard_walk.moc"
