/*
 * Opens forms on prepared SQLite store files and reads the note that the window's status bar shows
 * about the store. One test hands the form host a copy of a version 2 store and expects the
 * upgrade and its backup file to be named. The other drops a trigger through the store's own
 * connection first and expects the note to name it. In both, the file must be prepared before the
 * form host is made, and the window must be active before the note is read.
 */
#include "host/form.h"
#include "host/form_host.h"
#include "host/form_status_bar.h"
#include "model/store.h"
#include "model/upgrade_steps.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace salary;

// The window upgrades an older store, as the writing commands do, and says so; and
// says why a store whose triggers were changed takes no changes.
class TestWindowUpgrade : public QObject {
    Q_OBJECT

private slots:
    void theWindowUpgradesAnOlderStoreAndSaysSo() {
        QTemporaryDir dir;
        const QString old = dir.filePath("old.sqlite");
        QVERIFY(QFile::copy(SALARY_FIXTURES "/v2-demo.sqlite", old));
        // QFile::copy takes over the permissions of its source, so the copy of a read-only fixture
        // could not be upgraded without this.
        QVERIFY(QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner));
        host::FormHost formHost(old, SALARY_FORMS_DIR);
        host::Form* window = formHost.openForm("SALARY");
        QVERIFY2(window, qPrintable(formHost.lastError()));
        QVERIFY(QTest::qWaitForWindowActive(window->window()));
        const QString note = window->statusBar()->storeNoteText();
        QVERIFY2(note.startsWith(QStringLiteral("upgrading the store from version 2 to %1")
                                     .arg(model::currentSchemaVersion())),
                 qPrintable(note));
        QVERIFY2(note.contains(old + ".before-upgrade-v2.sqlite"), qPrintable(note));
        QVERIFY(QFile::exists(old + ".before-upgrade-v2.sqlite"));
        window->Close();
    }

    void theWindowSaysWhichTriggerKeepsChangesOut() {
        QTemporaryDir dir;
        const QString location = dir.filePath("store.sqlite");
        {
            // The query and the store live in this block alone, so the test has let go of the file
            // before the form host opens it.
            QString error;
            auto store = model::Store::open(location, &error);
            QVERIFY2(store, qPrintable(error));
            QSqlQuery q(store->database());
            QVERIFY(q.exec("DROP TRIGGER \"SALHIST_LOG_UPDATE\""));
        }
        host::FormHost formHost(location, SALARY_FORMS_DIR);
        host::Form* window = formHost.openForm("PAYDESK");
        QVERIFY2(window, qPrintable(formHost.lastError()));
        QVERIFY(QTest::qWaitForWindowActive(window->window()));
        const QString note = window->statusBar()->storeNoteText();
        QVERIFY2(note.contains("takes no changes") && note.contains("the trigger SALHIST_LOG_UPDATE of SALHIST is missing"),
                 qPrintable(note));
        window->Close();
    }
};

QTEST_MAIN(TestWindowUpgrade)
#include "test_window_upgrade.moc"
