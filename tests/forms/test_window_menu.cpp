/*
 * Works the form's menus with mouse clicks and keys and checks what the user is then told. The
 * fixture stands in for the message boxes: it collects questions and infos as lists and answers
 * with answerYes, which must therefore be set before the entry is chosen. The folder handler set
 * in init answers with a temporary folder, where writeCsvFiles or a test has put files exported
 * from a second store. Import and export thus run from click to report without a person, and the
 * tests compare the report with the store and the status line.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "host/form_status_bar.h"
#include "model/exchange/commands.h"
#include "support/form_driver.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace salary;

// The window's menus and status line, and import and export from the window through
// the commands' own code.
class TestWindowMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;
    // Not reset in cleanup; the next init replaces it, and with it the folder.
    std::unique_ptr<QTemporaryDir> files;

    QMenuBar* menuBar() const { return f->form->window()->findChild<QMenuBar*>(); }
    // Compares titles without the ampersand that marks the letter, so "&File" is found as "File".
    // text() returns a copy, so the action keeps its mark. Null when no menu has the title.
    QMenu* menu(const QString& title) const {
        for (QAction* a : menuBar()->actions())
            if (a->text().remove('&') == title)
                return a->menu();
        return nullptr;
    }
    // In menu order, disabled entries included, separators left out. The menu must exist.
    QStringList entries(const QString& title) const {
        QStringList texts;
        for (QAction* a : menu(title)->actions())
            if (!a->isSeparator())
                texts << a->text().remove('&');
        return texts;
    }
    // Opens the menu and clicks the entry, as a user does with the mouse.
    void choose(const QString& title, const QString& entry) {
        QMenu* m = menu(title);
        QVERIFY(m);
        QTest::mouseClick(menuBar(), Qt::LeftButton, {}, menuBar()->actionGeometry(m->menuAction()).center());
        // The menu opens through the event loop, so this waits for it; an entry's geometry is only
        // of use once the menu shows.
        QTRY_VERIFY(m->isVisible());
        for (QAction* a : m->actions())
            if (a->text().remove('&') == entry) {
                // The command runs within this click, which is why the tests can read infos and
                // questions as soon as choose returns.
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                return;
            }
        QFAIL(qPrintable("no entry " + entry));
    }
    // CSV files of two employees, and a history row of nobody that the import refuses.
    void writeCsvFiles() {
        // A store apart from the form's, so that the imported employees can be told from Adams,
        // Baker and Carr.
        testing::TestStore source;
        source.addEmployee("CROSS, AL");
        source.addEmployee("DUNN, BO");
        source.addHistory("DUNN, BO", QDate(1998, 1, 11), {{"PerDay", 120.0}});
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(exchange::exportCsv(files->path(), *source.store, false, o, e), exchange::kExitDone);
        QFile history(files->filePath("SALHIST.csv"));
        QVERIFY(history.open(QIODevice::ReadOnly));
        // The header tells how many fields a row has. The added row gets as many commas: a header
        // with four gives "NOBODY,,,,", a well-formed row whose only trouble is a name no employee
        // bears.
        const QByteArray header = history.readLine();
        history.close();
        QVERIFY(history.open(QIODevice::Append));
        history.write("NOBODY" + QByteArray(header.count(','), ',') + "\r\n");
    }
    // Call it before choose, which does not return until the import is over. The timer fires
    // whenever events are handled, also during the import, and looks for the dialog until it is
    // visible.
    void whenProgressShowsClick(const QString& button) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, button] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = w->findChild<QProgressDialog*>("exchangeProgress"); p && p->isVisible())
                    for (auto* b : p->findChildren<QPushButton*>())
                        if (b->text() == button) {
                            // Not a plain delete, since this code runs inside the timer's own
                            // signal. It is asked for before the click, whose handling can end the
                            // dialog.
                            timer->deleteLater();
                            QTest::mouseClick(b, Qt::LeftButton);
                            return;
                        }
        });
        timer->start(0);
    }

private slots:
    void init() {
        files = std::make_unique<QTemporaryDir>();
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Adams");
        f->data.addEmployee("Baker");
        f->data.addEmployee("CARR, DEE");
        // Reads files when called, not now, so it gives the folder of the test that is running.
        host::services().setFolderHandler([this](const QString&) { return files->path(); });
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
    }
    void cleanup() {
        user.reset();
        f.reset();
    }

    void theMenusLeaveTheFormsKeysAlone() {
        f->open();
        QCOMPARE(entries("File"), QStringList({"Import Paradox tables...", "Import CSV files...", "Export Paradox tables...",
                                               "Export CSV files...", "Reports...", "Salary Chart...", "Print...",
                                               "Close"}));
        QCOMPARE(entries("Edit"), QStringList({"Undo", "Redo", "Store record", "Insert", "Delete", "Find...", "Find Next"}));
        QCOMPARE(entries("Help"), QStringList({"Getting started", "Keys", "Formats", "Panels", "About"}));
        // Keys that work on the form itself. As shortcuts of menu entries they would be taken from
        // it, so no entry may hold one, not even as a second shortcut.
        const QList<QKeySequence> formsKeys{Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown,
                                            Qt::Key_F1,   Qt::Key_F9,  Qt::Key_Tab};
        for (QAction* top : menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                for (const QKeySequence& k : a->shortcuts())
                    QVERIFY2(!formsKeys.contains(k), qPrintable(a->text()));
        choose("Help", "Keys");
        QCOMPARE(f->infos.size(), 1);
        QVERIFY(f->infos[0].startsWith("Keys: Home, Page Up (PgUp), Page Down (PgDown), End"));
    }

    // Alt and a letter reach every menu entry: each has a letter of its own in its menu.
    // Help > Keys names every key the window's commands take.
    void everyEntryHasItsLetterAndEveryKeyIsListed() {
        f->open(forms::maintenanceVariant());
        for (QAction* top : menuBar()->actions()) {
            QVERIFY2(top->text().contains('&'), qPrintable(top->text()));
            // A new set for each menu: a letter may return in another menu, but not twice in one.
            QSet<QChar> letters;
            for (QAction* a : top->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                // The mark needs a character after it. In "Find &Next" it stands at 5 and the
                // letter at 6, kept as "n", because Alt letters ignore case.
                const qsizetype amp = a->text().indexOf('&');
                QVERIFY2(amp >= 0 && amp + 1 < a->text().size(), qPrintable(a->text()));
                const QChar letter = a->text().at(amp + 1).toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
                letters.insert(letter);
            }
        }
        choose("Help", "Keys");
        QCOMPARE(f->infos.size(), 1);
        // Takes in the actions in no menu too, such as those for moving between records. A new
        // shortcut fails here until the Keys text names it, spelt as toString spells it.
        for (QAction* a : f->form->window()->findChildren<QAction*>())
            for (const QKeySequence& k : a->shortcuts())
                QVERIFY2(f->infos[0].contains(k.toString()), qPrintable(k.toString()));
        // Asked for by name, whether or not an action of the window holds them.
        for (const char* k : {"F6", "Space", "Esc", "Ctrl+R", "Ctrl+G", "F3", "Ctrl+Shift+H", "Ctrl+P"})
            QVERIFY2(f->infos[0].contains(k), k);
        choose("Help", "About");
        QVERIFY(f->infos.last().startsWith("About: Salary records"));
        choose("Help", "Getting started");
        QVERIFY(f->infos.last().contains("File > Import"));
    }

    void anEmptyStoreSaysWhatToDo() {
        // Replaces the filled fixture from init with an empty one. The driver was built from the
        // old fixture, so this test must not use it.
        f = std::make_unique<testing::FormFixture>();
        f->open();
        const QString said = f->form->statusBar()->recordText();
        QVERIFY2(said.startsWith("No records") && said.contains("INSERT") && said.contains("File > Import"),
                 qPrintable(said));
    }

    void theStatusLineTellsTheRecordTheStoreTheUserAndTheRight() {
        f->open();
        user->click("Next_Record");
        QCOMPARE(f->form->statusBar()->recordText(), QString("Record 2 of 3"));
        const QString store = f->form->statusBar()->storeText();
        // The right comes last in the text, which is why it is tested with endsWith and the file
        // and the user with contains.
        QVERIFY2(store.contains("test.sqlite") && store.contains(model::Store::currentOsUser()) &&
                     store.endsWith("may change records"),
                 qPrintable(store));
    }

    void importAsksReplacesAndReportsTheRefusedRows() {
        writeCsvFiles();
        f->open();
        // Without the yes the import would stop at its question.
        f->answerYes = true;
        choose("File", "Import CSV files...");
        QCOMPARE(f->questions.size(), 1);
        // The three employees from init, which the import is about to replace.
        QVERIFY(f->questions[0].contains("holds 3 employees"));
        QCOMPARE(f->infos.size(), 1);
        // The two rows are the one of Dunn, imported, and the one of NOBODY, refused and named in
        // the report. A refused row does not stop the others.
        QVERIFY2(f->infos[0].contains("SALHIST.csv: 2 rows read, 1 imported, 1 refused;") &&
                     f->infos[0].contains("NOBODY"),
                 qPrintable(f->infos[0]));
        // Import replaces rather than adds: Adams is gone, and the form has moved to the first of
        // the two new records.
        QVERIFY(!f->data.store->employeeNamed("Adams"));
        QCOMPARE(f->form->value("Employee_name").toString(), QString("CROSS, AL"));
        QCOMPARE(f->form->statusBar()->recordText(), QString("Record 1 of 2"));
    }

    void cancellingTheProgressImportsNothing() {
        writeCsvFiles();
        f->open();
        f->answerYes = true;
        whenProgressShowsClick("Cancel");
        choose("File", "Import CSV files...");
        QCOMPARE(f->infos.size(), 1);
        QVERIFY2(f->infos[0].contains("Cancelled. Nothing was imported."), qPrintable(f->infos[0]));
        // The old record is still there, so cancelling has left the store as it was, not emptied
        // it.
        QVERIFY(f->data.store->employeeNamed("Adams"));
    }

    // Cancel stops the reading of a long file at once, not when the file is read; the
    // dialog says what it does.
    void cancelStopsInsideALongFile() {
        testing::TestStore source;
        // Enough rows for the progress dialog to report several times within the one file.
        for (int i = 0; i < 3000; ++i)
            source.addEmployee(QString("EMPLOYEE %1").arg(i, 4, 10, QChar('0')));
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(exchange::exportCsv(files->path(), *source.store, false, o, e), exchange::kExitDone);
        f->open();
        f->answerYes = true;
        QStringList said;
        QString title;
        int seen = 0;
        auto* timer = new QTimer(this);
        // The lambda writes to locals of this test by reference, so the timer must not outlive
        // them.
        connect(timer, &QTimer::timeout, this, [&, timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = w->findChild<QProgressDialog*>("exchangeProgress"); p && p->isVisible()) {
                    title = p->windowTitle();
                    said << p->labelText();
                    // The count goes on at each tick, so equality lets the click happen once only.
                    if (++seen == 2)  // the first word from inside SALARY.csv
                        for (auto* b : p->findChildren<QPushButton*>())
                            if (b->text() == "Cancel") {
                                // Only stopped here, as the test deletes the timer itself after
                                // choose.
                                timer->stop();
                                QTest::mouseClick(b, Qt::LeftButton);
                            }
                }
        });
        timer->start(0);
        choose("File", "Import CSV files...");
        // Before the checks, since a failed one returns at once and would leave the timer alive
        // with references to dead locals.
        delete timer;
        QCOMPARE(title, QString("Import CSV files"));
        // SALPERS is the file after SALARY; its name in the dialog would mean the first had been
        // read to its end despite the cancel.
        QVERIFY2(!said.join('\n').contains("SALPERS"), qPrintable(said.join('\n')));
        QCOMPARE(f->infos.size(), 1);
        QVERIFY2(f->infos[0].contains("Cancelled. Nothing was imported."), qPrintable(f->infos[0]));
        QVERIFY(f->data.store->employeeNamed("Adams"));
    }

    void exportAsksBeforeReplacingFiles() {
        // Puts the three files in the folder, so that the export has something to replace.
        writeCsvFiles();
        f->open();
        choose("File", "Export CSV files...");
        QCOMPARE(f->questions.size(), 1);
        QVERIFY(f->questions[0].contains("SALARY.csv, SALPERS.csv, SALHIST.csv"));
        QVERIFY(f->infos.isEmpty());  // declined: nothing written
        f->answerYes = true;
        choose("File", "Export CSV files...");
        QCOMPARE(f->infos.size(), 1);
        // Three rows are the form's own employees, where the files held two before.
        QVERIFY2(f->infos[0].contains("SALARY.csv: 3 rows written;"), qPrintable(f->infos[0]));
    }

    void withoutTheUpdateRightThereIsNoImport() {
        QString error;
        // The last holder keeps the right: another holds it first.
        QVERIFY(f->data.store->grant(QStringLiteral("clerk"), &error));
        // Both changes come before the form opens, so that its menus and status line are made for
        // a user without the right.
        QVERIFY2(f->data.store->revoke(model::Store::currentOsUser(), &error), qPrintable(error));
        f->open();
        // Only the two import entries are gone; reading out, reports and printing need no right to
        // change records.
        QCOMPARE(entries("File"), QStringList({"Export Paradox tables...", "Export CSV files...", "Reports...",
                                               "Salary Chart...", "Print...", "Close"}));
        QVERIFY(f->form->statusBar()->storeText().endsWith("read only"));
    }

    void findOpensTheFindBoxThatGoesToTheFirstNameBeginningSo() {
        f->open();
        choose("Edit", "Find...");
        auto* line = f->form->window()->findChild<QLineEdit*>("findText");
        QVERIFY(line && line->isVisible());
        // Typed in small letters on purpose: the search has to find Baker whatever the case.
        QTest::keyClicks(line, "bak");
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(f->form->value("Employee_name").toString(), QString("Baker"));
        // A search that finds a name says nothing.
        QVERIFY(f->infos.isEmpty());
    }

    // Each key of the form is one action of its window, found by its key; the menu
    // that shows a command holds that very action.
    void everyKeyOfTheFormIsOneActionOfTheWindow_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("menuTitle");  // empty: in no menu
        // The key is also the name of the row, so a failure names the key at fault.
        for (const char* key : {"Ctrl+Z", "Alt+Backspace", "Ctrl+Shift+Z", "Ctrl+Y", "Ctrl+S", "Ins", "Ctrl+Del",
                                "Ctrl+F", "F3"})
            QTest::newRow(key) << key << "Edit";
        for (const char* key : {"Ctrl+R", "Ctrl+G"})
            QTest::newRow(key) << key << "File";
        for (const char* key : {"Home", "PgUp", "PgDown", "End"})
            QTest::newRow(key) << key << "";
    }
    void everyKeyOfTheFormIsOneActionOfTheWindow() {
        QFETCH(QString, key);
        QFETCH(QString, menuTitle);
        f->open();
        // The portable spelling reads "Ins" or "PgDown" the same on every platform and in every
        // language.
        const QKeySequence wanted(key, QKeySequence::PortableText);
        QList<QAction*> holding;
        for (QAction* a : f->form->window()->actions())
            if (a->shortcuts().contains(wanted))
                holding << a;
        // Qt treats a shortcut held by two active actions as ambiguous and triggers neither, so a
        // second holder would leave the key dead.
        QCOMPARE(holding.size(), 1);
        if (menuTitle.isEmpty())
            return;
        QVERIFY(menu(menuTitle));
        // The same object, not one that looks alike: key and menu entry then share one enabled
        // state and one handler.
        QVERIFY(menu(menuTitle)->actions().contains(holding[0]));
    }
};

QTEST_MAIN(TestWindowMenu)
#include "test_window_menu.moc"
