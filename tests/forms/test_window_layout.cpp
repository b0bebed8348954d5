/*
 * Opens the salary form in a window, changes its size and measures in pixels where the widgets end
 * up. Before each test init builds a fixture with one full record and thirty plain ones, and a
 * driver on top of it. A test then opens a form, resizes the window and lets the event loop run
 * before it measures, since the layout follows later events. The helpers look widgets up in the
 * open window, so f->open must come before them. cutOff and columnsBesideDates return a reason as
 * text, empty when nothing is wrong, which the failed check prints.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "host/form_status_bar.h"
#include "host/formats.h"
#include "support/form_driver.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace salary;

// The page keeps its design and grows with the window; nothing on it is cut off, by
// the window, by its container or by its own box.
class TestWindowLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

    // Looked up at each call, because every test opens a window of its own and a kept pointer
    // would outlive it.
    QScrollArea* scrollArea() const { return f->form->window()->findChild<QScrollArea*>(); }
    QListView* employeeList() const { return f->widget<QListView>("SALARY"); }

    // Why a widget on the page is not shown whole; empty when it is.
    static QString cutOff(QWidget* w, QWidget* visibleArea) {
        // mapTo takes in the nesting and the scroll offset, but needs visibleArea to be an
        // ancestor of w. A widget 50 wide at x 600 in an area 640 wide covers 600 to 649, past the
        // last pixel 639, and is reported.
        const QRect inArea(w->mapTo(visibleArea, QPoint(0, 0)), w->size());
        if (!visibleArea->rect().contains(inArea))
            return "outside the window";
        // A widget can lie inside the window and still be clipped by a smaller container, so each
        // parent up to the visible area is asked too.
        for (QWidget* p = w->parentWidget(); p && p != visibleArea; p = p->parentWidget())
            if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size())))
                return "outside " + p->objectName();
        // Only labels and line edits have their text measured; for other widgets it stays empty
        // and the width check passes them.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        if (auto* line = qobject_cast<QLineEdit*>(w))
            text = line->text();
        // Text exactly as wide as the contents rectangle passes; one pixel more is reported, with
        // both widths.
        if (!text.isEmpty() && w->fontMetrics().horizontalAdvance(text) > w->contentsRect().width())
            return QString("text \"%1\" wider than its box: %2 > %3")
                .arg(text)
                .arg(w->fontMetrics().horizontalAdvance(text))
                .arg(w->contentsRect().width());
        return {};
    }
    // The caller must have clicked the tab first; panel only names it in a failure. A failed
    // QVERIFY2 leaves this helper alone, so the caller goes on with its next tab.
    void checkAllShownWhole(const char* panel) {
        // The viewport, not the scroll area, is what the page can be seen through: it leaves out
        // the frame and the scroll bars.
        QWidget* area = scrollArea()->viewport();
        QVERIFY2(!scrollArea()->horizontalScrollBar()->isVisible() && !scrollArea()->verticalScrollBar()->isVisible(),
                 "the page fits: no scrollbars");
        for (QWidget* w : f->form->page()->findChildren<QWidget*>()) {
            // Widgets on the tabs not in front are not visible to the window and are skipped, as
            // are those without width and those for which host::placedAt has nothing.
            if (!w->isVisibleTo(f->form->window()) || w->width() == 0 || !host::placedAt(w))
                continue;
            const QString why = cutOff(w, area);
            QVERIFY2(why.isEmpty(), qPrintable(QString("%1: %2 (%3) %4").arg(panel, w->objectName(),
                                                                            w->metaObject()->className(), why)));
        }
        QListView* list = employeeList();
        // No half row may show at the bottom: with rows of 18 pixels a viewport of 180 leaves 0,
        // one of 185 leaves 5 and fails. Row 0 must exist, which init sees to.
        QCOMPARE(list->viewport()->height() % list->sizeHintForRow(0), 0);
    }
    void checkHistoryTable() {
        QTableView* t = user->history();
        // The same whole-row rule as for the employee list. The record shown needs a history row,
        // since the height of row 0 is the divisor.
        QCOMPARE(t->viewport()->height() % t->rowHeight(0), 0);
        // Each column holds its longest value whole.
        const auto money = host::formatValue(host::DisplayFormat::WindowsCurrency, 9999999.99);
        // The captions must match the headers to the letter, the line break in Org Code included.
        // The money text is formatted at run time, after the test has set its locale, so its
        // length is not fixed here.
        const std::pair<const char*, QString> longest[] = {
            {"Date", "12/28/00"}, {"Salary", money}, {"PerDay", money}, {"Org\nCode", "ORG100"}, {"PD#", "PD-1000-99"}};
        for (const auto& [caption, text] : longest)
            QVERIFY2(t->columnWidth(user->column(caption)) > t->fontMetrics().horizontalAdvance(text),
                     caption);
        // Scrolled to the last column, the dates stay in view.
        user->clickCell(0, user->column("Salary"));
        // One press for each column is enough to get from Salary to the last one, wherever Salary
        // stands.
        for (int c = 0; c < t->model()->columnCount(); ++c)
            QTest::keyClick(t, Qt::Key_Right);
        // Without a real scroll the dates would be in view anyway, and the checks below would
        // prove nothing.
        QVERIFY(t->horizontalScrollBar()->value() > 0);
        QTableView* dates = nullptr;
        // The frozen dates are a second table view inside the history table; being visible tells
        // it from a hidden one.
        for (auto* v : t->findChildren<QTableView*>())
            if (v->isVisible())
                dates = v;
        QVERIFY2(dates, "a frozen date column");
        // Row 1 is the later of the two history rows from init, 11 January 1998.
        QCOMPARE(dates->model()->index(1, 0).data().toString(), QString("01/11/98"));
        const QRect date = dates->visualRect(dates->model()->index(1, 0));
        QVERIFY(dates->viewport()->rect().contains(date));
        // A click on a frozen date goes to that row's date.
        QTest::mouseClick(dates->viewport(), Qt::LeftButton, {}, date.center());
        // The click lands on the inner view, yet both the history table and the form's cursor have
        // to follow it.
        QCOMPARE(t->currentIndex(), t->model()->index(1, 0));
        QCOMPARE(f->form->cursor().historyIndex(), 1);
    }

private slots:
    // Runs before every test and every data row, so each starts from a new store. The tests count
    // on Alden being the record shown at opening and on her history rows being numbered 0 for 1997
    // and 1 for 1998.
    void init() {
        f = std::make_unique<testing::FormFixture>();
        // The largest totals a year can reach, in the longest currency format tried.
        f->data.addEmployee("ALDEN, MARGO", {{"TotalPay", 999999.99}, {"TotalNet", 99999.99}});
        f->data.addPersonal("ALDEN, MARGO", {{"REASON", "Moved to another office"}});
        // Padded to two digits, from EMPLOYEE 00 to EMPLOYEE 29, so the names sort after Alden and
        // in number order.
        for (int i = 0; i < 30; ++i)
            f->data.addEmployee(QString("EMPLOYEE %1").arg(i, 2, 10, QChar('0')));
        f->data.addHistory("ALDEN, MARGO", QDate(1997, 6, 2), {{"Salary_History", 47271.0}, {"Org_Code", "ORG100"}});
        f->data.addHistory("ALDEN, MARGO", QDate(1998, 1, 11), {{"PerDay", 120.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
    }
    void cleanup() {
        // The driver was built from the fixture, so it goes first.
        user.reset();
        f.reset();
        // The default locale belongs to the whole process; a Swiss row would otherwise change the
        // formats in the tests after it.
        QLocale::setDefault(QLocale::c());
    }

    void everythingShowsWholeAtEachSize_data() {
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QSize>("size");  // empty: as opened; -1 x -1: maximised
        QTest::addColumn<QString>("locale");
        for (const bool maintenance : {false, true}) {
            const char* form = maintenance ? "PAYDESK" : "SALARY";
            QTest::addRow("%s as opened", form) << maintenance << QSize() << "en_US";
            QTest::addRow("%s 1024x768", form) << maintenance << QSize(1024, 768) << "en_US";
            QTest::addRow("%s 1280x1024", form) << maintenance << QSize(1280, 1024) << "en_US";
            QTest::addRow("%s maximised", form) << maintenance << QSize(-1, -1) << "en_US";
            QTest::addRow("%s 1024x768 Swiss francs", form) << maintenance << QSize(1024, 768) << "de_CH";
        }
    }
    void everythingShowsWholeAtEachSize() {
        QFETCH(bool, maintenance);
        QFETCH(QSize, size);
        QFETCH(QString, locale);
        // Set before the form opens, so that no text is formatted in the locale of an earlier row.
        QLocale::setDefault(QLocale(locale));
        auto& form = f->open(maintenance ? forms::maintenanceVariant() : forms::viewingVariant());
        if (size == QSize(-1, -1))
            form.window()->showMaximized();
        else if (size.isValid())
            form.window()->resize(size);
        // Resizing only posts work to the event loop; measured at once, the widgets could still
        // have their old places.
        QTest::qWait(20);
        // The explicit sizes are larger than the design, so the page must have grown rather than
        // been left with a margin.
        if (size.isValid())
            QVERIFY(form.scale() > 1.0);
        for (const char* tab : {"Summary_Tab", "Personal_Tab", "Salary_tab", "Salary_tab1"}) {
            user->clickTab(tab);
            checkAllShownWhole(tab);
        }
        // The loop above ends on Salary_tab1, and the history table can only be measured and
        // clicked while its own tab is in front.
        user->clickTab("Salary_tab");
        checkHistoryTable();
    }

    void smallerThanTheDesignTheWindowScrolls() {
        auto& form = f->open();
        // Taken before the resize, to compare with afterwards: a scale of 1.0 is the floor, and
        // below it the page keeps its size and scrolls instead of shrinking.
        const QSize designed = form.page()->size();
        form.window()->resize(400, 300);
        QTest::qWait(20);
        QCOMPARE(form.scale(), 1.0);
        QCOMPARE(form.page()->size(), designed);
        QVERIFY(scrollArea()->horizontalScrollBar()->isVisible());
    }

    // Opened by F2 the editor holds the amount's figures; it hides the cell below.
    void theCellEditorHidesTheValueBelow() {
        f->open(forms::maintenanceVariant());
        user->clickTab("Salary_tab");
        user->clickCell(0, user->column("Salary"));
        QTest::keyClick(user->history(), Qt::Key_F2);
        QLineEdit* editor = user->openCell();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("47271.00"));
        // The cell's amount stands at its right end, past what the editor shows of it: there
        // the editor shows its fill alone.
        const QImage shown = f->form->window()
                                 ->grab(QRect(editor->mapTo(f->form->window(), QPoint(editor->width() * 3 / 4, 0)),
                                              QSize(editor->width() / 4, editor->height())))
                                 .toImage();
        // Three pixels from the right edge stays clear of the border, and half height is where
        // figures would cross. Conversion to RGB32 drops the alpha, which could otherwise make two
        // whites differ.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32).pixelColor(shown.width() - 3, shown.height() / 2),
                 QColor(Qt::white));
        // Goes along the middle of the editor's right quarter; a stroke of a figure underneath
        // would differ from the white pixel checked above.
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY2(shown.pixelColor(x, shown.height() / 2) == shown.pixelColor(shown.width() - 3, shown.height() / 2),
                     "the cell's own text shows through the editor");
        // Right leaves the cursor behind the last figure. Backspace then turns 47271.00 into
        // 47271.0 and the 5 makes it 47271.05, the amount expected in the store.
        QTest::keyClick(editor, Qt::Key_Right);  // End is the form's: the last employee
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, "5");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f->form->cursor().historyValue(0, "Salary_History"), QVariant(47271.05));
    }

    // Scrolled sideways, every column starts beside the frozen dates or lies wholly
    // under them, and the current cell shows whole beside them.
    QString columnsBesideDates() const {
        // Returns what is wrong, or an empty text. Column 0 holds the dates, so its width is the
        // strip they cover; unscrolled, nothing lies under them and there is nothing to check.
        QTableView* t = user->history();
        const int dates = t->columnWidth(0);
        if (t->horizontalScrollBar()->value() == 0)
            return {};
        for (int c = 1; c < t->model()->columnCount(); ++c) {
            const int left = t->columnViewportPosition(c);
            // With dates 70 wide, a column from 40 to 100 is cut and reported. One starting at 70
            // stands beside them, and one 80 wide starting at -10 ends at 70, wholly hidden; both
            // pass.
            if (left < dates && left + t->columnWidth(c) > dates)
                return QString("column %1 starts under the dates at %2").arg(c).arg(left);
        }
        const QRect cell = t->visualRect(t->currentIndex());
        // right() is the last pixel inside the cell, so in a viewport 300 wide 299 still fits and
        // 300 does not. A current cell in column 0 is exempt, as the frozen dates stand over it.
        if (t->currentIndex().column() > 0 && (cell.left() < dates || cell.right() >= t->viewport()->width()))
            return QString("current cell at %1..%2").arg(cell.left()).arg(cell.right());
        return {};
    }

    void noColumnStartsUnderTheFrozenDates() {
        f->open();
        user->clickTab("Salary_tab");
        QTableView* t = user->history();
        user->clickCell(0, user->column("Salary"));
        const int columns = t->model()->columnCount();
        // Checked after every single press, to the right and back, since a wrong offset may show
        // at one column only.
        for (const Qt::Key k : {Qt::Key_Right, Qt::Key_Left})
            for (int i = 0; i < columns; ++i) {
                QTest::keyClick(t, k);
                QVERIFY2(columnsBesideDates().isEmpty(), qPrintable(columnsBesideDates()));
            }
        QCOMPARE(t->horizontalScrollBar()->value(), 0);
        // A click on the scroll bar's arrows and groove, as the mouse does it.
        QScrollBar* bar = t->horizontalScrollBar();
        // For a bar 200 wide the clicks fall at 195, 195, 100, 170, 5 and 5. They scroll by the
        // bar's own steps, which must also stop at column edges.
        for (const int x : {bar->width() - 5, bar->width() - 5, bar->width() / 2, bar->width() - 30, 5, 5}) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
            QVERIFY2(columnsBesideDates().isEmpty(), qPrintable(columnsBesideDates()));
        }
        // Even at the far right end.
        for (int i = 0; i < 40; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        // Forty clicks must have reached the end. The last offset is the hard one: a range taken
        // from the bare column widths could stop in the middle of a column.
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY2(columnsBesideDates().isEmpty(), qPrintable(columnsBesideDates()));
    }

    void theCurrentCellStaysInViewAfterAResize_data() {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("maximised to as opened") << QSize(-1, -1) << QSize();
        QTest::newRow("1280x1024 to 1024x768") << QSize(1280, 1024) << QSize(1024, 768);
        QTest::newRow("as opened to 500x400") << QSize() << QSize(500, 400);
    }
    void theCurrentCellStaysInViewAfterAResize() {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        auto& form = f->open(forms::maintenanceVariant());
        const QSize opened = form.window()->size();
        const auto resize = [&](QSize s) {
            if (s == QSize(-1, -1))
                form.window()->showMaximized();
            else {
                // A maximised window has to return to its normal state before a size given to it
                // holds.
                form.window()->showNormal();
                form.window()->resize(s.isValid() ? s : opened);
            }
            QTest::qWait(20);
        };
        resize(from);
        user->clickTab("Salary_tab");
        QTableView* t = user->history();
        user->clickCell(1, user->column("Salary"));
        // Goes there by keys, so that the table does its own scrolling. The loop ends only because
        // each press moves the current cell on.
        while (t->currentIndex().column() < user->column("PerDay"))
            QTest::keyClick(t, Qt::Key_Right);
        resize(to);
        const QRect cell = t->visualRect(t->currentIndex());
        QVERIFY2(t->viewport()->rect().contains(cell), qPrintable(QString("%1,%2").arg(cell.left()).arg(cell.right())));
        // The frozen dates lie over the viewport, so a cell inside it could still be covered; this
        // rules that out.
        QVERIFY(columnsBesideDates().isEmpty());
        // And where the page scrolls, the window shows it.
        const QRect inWindow(t->viewport()->mapTo(scrollArea()->viewport(), cell.topLeft()), cell.size());
        QVERIFY(scrollArea()->viewport()->rect().contains(inWindow));
    }

    // However long what the status line says, the window keeps the width it has.
    void theStatusLineNeverWidensTheWindow() {
        auto& form = f->open(forms::maintenanceVariant());
        form.window()->resize(642, form.window()->height());
        QTest::qWait(20);
        // Read back rather than taken as 642, because a window may refuse a width below its
        // minimum.
        const int width = form.window()->width();
        QTest::keyClicks(user->field("Employee_name"), "x");  // not stored
        form.statusBar()->showChangedElsewhere(true);
        // The path alone comes to 214 characters, far more than the window can show.
        form.statusBar()->showStore(QString(200, 'd') + "/salary.sqlite", "a-user-with-a-long-name", true);
        QTest::qWait(20);
        QCOMPARE(form.window()->width(), width);
        // The width could hold for the moment while the minimum had grown, and a later layout
        // would then widen the window.
        QVERIFY(form.window()->minimumSizeHint().width() <= width);
        QVERIFY(form.statusBar()->showsChangedElsewhere() && form.statusBar()->showsUnstored());
        // The long texts give way; the record's number and "Not stored" stay whole.
        for (auto* label : form.statusBar()->findChildren<QLabel*>())
            if (label->text().startsWith("Record") || label->text() == "Not stored")
                QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(label->text()));
    }

    void iconButtonsSayWhatTheyDo() {
        f->open();
        int icons = 0;
        for (auto* b : f->form->page()->findChildren<QAbstractButton*>()) {
            if (b->icon().isNull())
                continue;
            ++icons;
            // The tool tip serves the mouse and the accessible name a screen reader; keeping them
            // equal means neither goes stale.
            QVERIFY2(!b->toolTip().isEmpty() && b->accessibleName() == b->toolTip(), qPrintable(b->objectName()));
        }
        // An exact count, so the loop cannot pass by finding no icons; a new icon button has to be
        // counted here.
        QCOMPARE(icons, 4);
        QCOMPARE(f->widget("Next_Record")->toolTip(), QString("Next record (Page Down)"));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
