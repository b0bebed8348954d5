/*
 * Drives the viewing form as a user would and checks its frame: window and page size, which panel
 * shows, where the focus lands and the mouse shape. Most tests start from the fixture's open(),
 * while one uses build() to disturb the form before opening it. Panel checks compare the whole
 * list of visible panels, so a switch that shows the new panel but leaves the old one up fails
 * too.
 */
#include "forms/salary/shell_layout.h"
#include "support/form_fixture.h"

#include <QLabel>
#include <QtTest>

using namespace salary;

class TestSalaryShell : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    // Lists the panels in the order of kPanels, not the order in which they were shown; keep to it
    // when expecting more than one.
    QStringList visiblePanels() const {
        QStringList shown;
        for (const char* p : forms::kPanels)
            if (f->form->visible(p))
                shown << p;
        return shown;
    }
    // Finds the tab's first label that has text, passing over empty ones; null when there is none.
    QWidget* captionOf(const QString& tab) const {
        for (auto* label : f->widget(tab)->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                return label;
        return nullptr;
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Abbot, Ben");
        f->data.addEmployee("Baker, Cy");
    }
    void cleanup() { f.reset(); }

    void windowAndPageGeometry() {
        auto& form = f->open();
        QCOMPARE(form.window()->windowTitle(), QString("Salary Viewing (VOR)"));
        // At least the designed size, and wide enough for the page, whose right edge the
        // panels reach.
        QCOMPARE(form.window()->height(), host::twipsToPixels(6495));
        QCOMPARE(form.page()->width(), host::twipsToPixels(9576 + 60));
        QVERIFY(form.window()->width() >= form.page()->width());
        // Filled in the palette's own window colour.
        QVERIFY(form.page()->autoFillBackground());
        QCOMPARE(form.page()->palette().color(form.page()->backgroundRole()), QApplication::palette().color(QPalette::Window));
        QCOMPARE(f->widget("Summary")->geometry(), host::toPixels({60, 540, 6519, 3645}));
        // Edges are rounded where they stand on the page: a pixel either way.
        const QRect tab = f->widget("Summary_Tab")->geometry();
        // Edges are compared instead of width and height, since rounding each edge by itself can
        // change the size by a pixel. QRect's right() and bottom() lie one pixel inside, but on
        // both sides of the comparison.
        const QRect designed = host::toPixels({60, 4093, 1128, 468});
        QVERIFY(std::abs(tab.left() - designed.left()) <= 1 && std::abs(tab.right() - designed.right()) <= 1);
        QVERIFY(std::abs(tab.top() - designed.top()) <= 1 && std::abs(tab.bottom() - designed.bottom()) <= 1);
    }

    void startsOnSummaryWithFocusInEmployeeNameWhateverTheDesignShowed() {
        // build() leaves the form unopened, so the panels can be set wrongly first: Summary
        // hidden, two others shown. open() has to put that right, open the library, load the first
        // employee and leave window updates switched on, or the window would stay unpainted.
        auto& form = f->build();
        form.setVisible("Summary", false);
        form.setVisible("Personal", true);
        form.setVisible("CalcForm", true);
        form.open();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(form.window()));
        QCOMPARE(visiblePanels(), QStringList({"Summary"}));
        QCOMPARE(f->focusName(), QString("Employee_name"));
        QVERIFY(form.window()->updatesEnabled());
        QVERIFY(form.TheLibrary.isOpen());
        QCOMPARE(form.value("Employee_name").toString(), QString("Abbot, Ben"));
    }

    void tabsSwitchPanelsAndFocus_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("focus");
        QTest::newRow("PERSONAL") << "Personal_Tab" << "Personal" << "SSN";
        QTest::newRow("SALARY") << "Salary_tab" << "Salary1" << "Net_Pay1";
        QTest::newRow("CALC") << "Salary_tab1" << "CalcForm" << "Base_Pay_Calc";
        // Every row gets a new form, which starts on Summary, so this one clicks the tab of the
        // panel already showing: panel and focus must stay as they are.
        QTest::newRow("SUMMARY again") << "Summary_Tab" << "Summary" << "Employee_name";
    }
    void tabsSwitchPanelsAndFocus() {
        QFETCH(QString, tab);
        QFETCH(QString, panel);
        QFETCH(QString, focus);
        f->open();
        QTest::mouseClick(f->widget(tab), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(visiblePanels(), QStringList({panel}));
        QCOMPARE(f->focusName(), focus);
        QVERIFY(f->form->window()->updatesEnabled());
    }

    void pressOnATabsCaptionWorksAsOnTheTab() {
        f->open();
        // The click goes to the label itself, not to the tab under it, so this passes only if the
        // label's press takes effect on the tab.
        QTest::mouseClick(captionOf("Personal_Tab"), Qt::LeftButton);
        QCOMPARE(visiblePanels(), QStringList({"Personal"}));
        QCOMPARE(f->focusName(), QString("SSN"));
    }

    void rightButtonDoesNothing() {
        f->open();
        bool menuShown = false;
        // A line edit's pop-up menu is the host's response to the right button.
        auto* name = f->widget("Employee_name");
        // Under this policy Qt emits the signal in place of opening a menu, so a request is
        // recorded and no pop-up is left waiting for an answer.
        name->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(name, &QWidget::customContextMenuRequested, this, [&] { menuShown = true; });
        for (const char* target : {"Employee_name", "Personal_Tab", "Modify_Button"})
            QTest::mouseClick(f->widget(target), Qt::RightButton);
        QTest::mouseClick(f->form->page(), Qt::RightButton, {}, QPoint(5, 7000 / 15));
        QVERIFY(!menuShown);
        QCOMPARE(visiblePanels(), QStringList({"Summary"}));
    }

    void formsOwnArriveRestoresTheArrowFieldArriveDoesNot() {
        auto& form = f->open();
        // Set only after open(), because the form's own arrival resets the shape. Moving to a
        // field must then leave Wait alone, while hiding the window and showing it again counts as
        // a new arrival and brings back the arrow.
        host::services().SetMouseShape(host::MouseShape::Wait);
        form.moveto("Employee_name");
        QCOMPARE(host::services().mouseShape(), host::MouseShape::Wait);
        form.window()->hide();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(form.window()));
        QCOMPARE(host::services().mouseShape(), host::MouseShape::Arrow);
    }
};

QTEST_MAIN(TestSalaryShell)
#include "test_salary_shell.moc"
