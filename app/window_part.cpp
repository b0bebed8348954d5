/*
 * Runs the windowed program from start-up to the end of its event loop. Font substitutes and the
 * as-of date are set before FormHost opens the entry form, and a demo store is filled before that
 * if asked for. Failures up to then show a message box and answer 1.
 */
#include "parts.h"

#include "host/form.h"
#include "host/form_host.h"
#include "host/form_status_bar.h"
#include "host/library.h"
#include "host/page_objects.h"
#include "host/quit_on_signals.h"
#include "host/services.h"
#include "model/demo_store.h"
#include "model/store.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

namespace host = salary::host;
namespace model = salary::model;

// An existing file is taken as it is and not filled again. The change source is set before the
// fill, so that the fill runs under it.
bool prepareDemoStore(const QString& location, QString* error) {
    if (QFileInfo::exists(location))
        return true;
    auto store = model::Store::open(location, error);
    if (store)
        store->setChangeSource(QStringLiteral("demo"));
    return store && model::fillDemoStore(*store, error);
}

}  // namespace

int salary_run_window(int& argc, char** argv, const salary::app::CommonOptions& options, bool demo) {
    QApplication app(argc, argv);
    // The forms end the program themselves: closing the maintenance form while the
    // viewing form waits hidden must not.
    app.setQuitOnLastWindowClosed(false);
    const host::QuitOnSignals quitOnSignals;
    host::installFontSubstitutes();
    host::services().setAsOf(options.asOf);

    QString error;
    if (demo && !prepareDemoStore(options.storeLocation, &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Salary"), QStringLiteral("Cannot create the demo store: %1").arg(error));
        return 1;
    }
    host::FormHost formHost(options.storeLocation, QDir(host::pluginFolder()).filePath("forms"));
    host::Form* entry = formHost.openForm(QStringLiteral("SALARY"));
    if (!entry) {
        QMessageBox::critical(nullptr, QStringLiteral("Salary"),
                              QStringLiteral("Cannot open the form SALARY: %1").arg(formHost.lastError()));
        return 1;
    }
    if (!options.storeNote.isEmpty())
        entry->statusBar()->showMessage(options.storeNote, 30000);
    // With quitting on the last closed window turned off, closing the entry form has to end the
    // loop. Queued, so quit runs after the code emitting the signal has returned.
    QObject::connect(entry, &host::Form::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
