#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"
#include "support/salary_process.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace salary;

// The window's file dialogs, opened on the folder that holds its SQLite store while
// other programs use the store: listing the store's files must leave SQLite's locks
// alone, or the next program that closes the store deletes the window's WAL and the
// window's later saves go nowhere.
class TestStoreFolderDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;
    QString startedIn;
    QByteArray home;

    QStringList withDb(QStringList args) const { return args << "--db" << f->data.location; }

    QMenu* menu(const QString& title) const {
        auto* bar = f->form->window()->findChild<QMenuBar*>();
        for (QAction* a : bar->actions())
            if (a->text().remove('&') == title)
                return a->menu();
        return nullptr;
    }
    void choose(const QString& title, const QString& entry) {
        auto* bar = f->form->window()->findChild<QMenuBar*>();
        QMenu* m = menu(title);
        QVERIFY(m);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
        QTRY_VERIFY(m->isVisible());
        for (QAction* a : m->actions())
            if (QString(a->text()).remove('&') == entry) {
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                return;
            }
        QFAIL(qPrintable("no entry " + entry));
    }

    // Waits until the dialog lists the store's folder, then cancels it. The dialogs
    // show folders and PDF files only: the folder's one subfolder comes in the same
    // listing as the store's files.
    void listThenCancel(QDialog* dialog, bool* listed) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        *listed = model && QTest::qWaitFor([&] {
            const QModelIndex folder = model->index(f->data.dir.path());
            for (int row = 0; row < model->rowCount(folder); ++row)
                if (model->fileName(model->index(row, 0, folder)) == kSubfolder)
                    return true;
            return false;
        });
        for (auto* buttons : dialog->findChildren<QDialogButtonBox*>())
            if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                return;
            }
        qWarning("no Cancel button");
        dialog->reject();
    }
    static constexpr auto kSubfolder = "reports";

    void openAndCancel(const QString& entry) {
        bool listed = false;
        if (entry == "Reports...") {
            choose("File", entry);
            QWidget* reports = f->form->window()->findChild<QDialog*>("reportsDialog");
            QVERIFY(reports && reports->isVisible());
            QTest::mouseClick(reports->findChild<QPushButton*>("saveReportPdf"), Qt::LeftButton);
            QFileDialog* files = nullptr;
            for (auto* d : reports->findChildren<QFileDialog*>())  // an earlier one may wait to be deleted
                files = d->isVisible() ? d : files;
            QVERIFY(files);
            listThenCancel(files, &listed);
            reports->close();
        } else {
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [&, poll] {
                if (auto* files = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    poll->deleteLater();
                    listThenCancel(files, &listed);
                }
            });
            poll->start(0);
            choose("File", entry);
        }
        QVERIFY2(listed, "the dialog did not list the store's folder");
    }

    // Picks printing to a PDF file, types the store's name as the file's, and prints,
    // answering Yes to whether to replace it.
    void printToStoreFile(QDialog* dialog, QStringList* seen) {
        auto* printers = dialog->findChild<QComboBox*>("printers");
        QVERIFY(printers);
        const int toFile = printers->findText("Print to File (PDF)");
        QVERIFY(toFile >= 0);
        QTest::keyClick(printers, Qt::Key_Home);
        for (int i = 0; i < toFile; ++i)
            QTest::keyClick(printers, Qt::Key_Down);
        auto* name = dialog->findChild<QLineEdit*>("filename");
        QVERIFY(name && name->isEnabled());
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, f->data.location);
        QTimer::singleShot(0, this, [seen] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            *seen << box->text();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        for (auto* buttons : dialog->findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        // The dialogs start where the last one was, or else in the working folder:
        // nothing remembered from other runs.
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QSettings::UserScope, "QtProject").remove("FileDialog");
    }
    void init() {
        startedIn = QDir::currentPath();
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("A ONE", {{"POSITION", "CLERK"}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        QVERIFY(QDir(f->data.dir.path()).mkdir(kSubfolder));
        // The window started where its store is, as it is with the default store; the
        // print dialog's file name completer lists the home folder, where the default
        // store is when the window is started from the menu.
        QVERIFY(QDir::setCurrent(f->data.dir.path()));
        home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(f->data.dir.path()));
    }
    void cleanup() {
        QDir::setCurrent(startedIn);
        qputenv("HOME", home);
        user.reset();
        f.reset();
    }

    // Each dialog in turn; after each, another program opens and closes the store,
    // the window stores an edit, and a third program sees it, logged.
    void aDialogOnTheStoresFolderLeavesLaterSavesStored() {
        f->open(forms::maintenanceVariant());
        const QString store = QFileInfo(f->data.location).fileName();
        const QStringList storeFiles{store, store + "-wal", store + "-shm"};
        QTemporaryDir out;
        int step = 0;
        for (const QString entry : {"Reports...", "Export CSV files...", "Export Paradox tables...",
                                    "Import CSV files...", "Import Paradox tables...", "Print..."}) {
            const QByteArray after = ("after " + entry).toUtf8();
            const QString position = QStringLiteral("CLERK %1").arg(++step);
            openAndCancel(entry);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));

            auto r = testing::runSalary(withDb({"export-csv", out.path(), "--force"}));
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            user->typeInto("POSITION", position);
            QTest::keyClick(user->field("POSITION"), Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
            for (const QString& name : storeFiles)
                QVERIFY2(QFile::exists(f->data.dir.filePath(name)), qPrintable(name + " was deleted " + after));

            r = testing::runSalary(withDb({"export-csv", out.path(), "--force"}));
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QFile salary(out.filePath("SALARY.csv"));
            QVERIFY(salary.open(QIODevice::ReadOnly));
            QVERIFY2(salary.readAll().contains(position.toUtf8()), after);
            r = testing::runSalary(withDb({"audit", "--employee", "A ONE"}));
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY2(r.out.contains(position), qPrintable(after + '\n' + r.out));
        }
    }

    // Saving the report under the store's own name, over the dialog's question
    // whether to replace it, is refused: the store stays and takes the next save.
    void aReportIsNotSavedOverTheStore() {
        f->open(forms::maintenanceVariant());
        choose("File", "Reports...");
        QWidget* reports = f->form->window()->findChild<QDialog*>("reportsDialog");
        QVERIFY(reports);
        QTest::mouseClick(reports->findChild<QPushButton*>("saveReportPdf"), Qt::LeftButton);
        QFileDialog* files = reports->findChild<QFileDialog*>();
        QVERIFY(files && QTest::qWaitForWindowExposed(files));
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, f->data.location);
        QString question;
        QTimer::singleShot(0, this, [&question] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            question = box->text();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QTest::mouseClick(files->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save),
                          Qt::LeftButton);
        QVERIFY2(question.contains("already exists"), qPrintable(question));
        QCOMPARE(f->infos, QStringList{"Reports: " + f->data.location +
                                       " is the store's own file: choose another name."});
        reports->close();
        f->infos.clear();

        user->typeInto("POSITION", "PAYROLL CLERK");
        QTest::keyClick(user->field("POSITION"), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        const auto r = testing::runSalary(withDb({"audit", "--employee", "A ONE"}));
        QVERIFY2(r.exitCode == 0 && r.out.contains("PAYROLL CLERK"), qPrintable(r.err + r.out));
    }

    // Printing to a file named like the store, over the question whether to replace
    // it, is refused alike.
    void printingIsNotWrittenOverTheStore() {
        f->open(forms::maintenanceVariant());
        QStringList seen;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            printToStoreFile(dialog, &seen);
            if (dialog->isVisible())  // what failed left it open
                dialog->reject();
        });
        choose("File", "Print...");
        QVERIFY2(seen.size() == 1 && seen[0].contains("already exists"), qPrintable(seen.join('\n')));
        QCOMPARE(f->infos, QStringList{"Print: " + f->data.location + " is the store's own file: choose another name."});
        QCOMPARE(testing::runSalary(withDb({"info"})).exitCode, 0);
    }
};

QTEST_MAIN(TestStoreFolderDialogs)
#include "test_store_folder_dialogs.moc"
