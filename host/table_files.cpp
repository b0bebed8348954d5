/*
 * Runs the import and export of table files from a form's window. Both commands go the same way:
 * store the record shown, ask for a folder, ask before replacing anything, then run the exchange
 * code under a progress dialog and show its report. A step that is refused or dismissed ends the
 * command there, though the record stays stored.
 */
#include "table_files.h"

#include "form.h"
#include "services.h"

#include "model/exchange/paradox_export.h"
#include "model/schema.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>

namespace salary::host {
namespace {

exchange::FileFormat exchangeFormat(TableFileFormat format) {
    return format == TableFileFormat::Paradox ? exchange::FileFormat::Paradox : exchange::FileFormat::Csv;
}

QString extensionOf(TableFileFormat format) {
    return format == TableFileFormat::Paradox ? QStringLiteral(".DB") : QStringLiteral(".csv");
}

// Runs a command with a progress dialog; its report goes to the user when it is done.
template <class Run> void withProgress(Form& form, const QString& title, Run run) {
    QProgressDialog progress(title, QStringLiteral("Cancel"), 0, 1, form.window());
    progress.setObjectName(QStringLiteral("exchangeProgress"));
    progress.setWindowTitle(title);
    // The progress callback runs the event loop in the middle of the command, so the form's window
    // must take no input until the command is over.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The exchange code calls this between its steps, and a false result tells it that the user
    // has cancelled. The events are processed before the question, so that a click on Cancel is
    // seen in the same call.
    const exchange::Progress goOn = [&progress](int step, int steps, const QString& next) {
        progress.setMaximum(steps);
        progress.setLabelText(next + QStringLiteral("..."));
        progress.setValue(step);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    services().SetMouseShape(MouseShape::Wait);
    run(out, err, goOn);
    services().SetMouseShape(MouseShape::Arrow);
    // Hides the dialog before the report opens its own message.
    progress.reset();
    out.flush();
    err.flush();
    services().MsgInfo(title, (outText + errText).trimmed());
}

}  // namespace

void importTableFiles(Form& form, TableFileFormat format) {
    // The record shown is stored first, or nothing is imported.
    if (!form.storeRecord().ok())
        return;
    const QString title = format == TableFileFormat::Paradox ? QStringLiteral("Import Paradox tables")
                                                           : QStringLiteral("Import CSV files");
    const QString dir = services().chooseFolder(title);
    if (dir.isEmpty())
        return;
    model::Store& store = form.cursor().store();
    // Counted after the record shown was stored, so a record new until then is included. With a
    // count of 0 no question is asked and replace stays false.
    const qint64 employees = form.cursor().records().count();
    const bool replace = employees > 0;
    if (replace && !services().msgQuestion(
                       title, QStringLiteral("The store holds %1 employees. Replace all its rows with the rows of "
                                             "the files in %2?")
                                  .arg(employees)
                                  .arg(QDir::toNativeSeparators(dir))))
        return;
    withProgress(form, title, [&](QTextStream& out, QTextStream& err, const exchange::Progress& goOn) {
        exchange::importFiles(exchangeFormat(format), dir, store, replace, out, err, goOn);
    });
    // Runs whatever the report said, since the rows the cursor holds may have been replaced.
    form.cursor().reload();
}

void exportTableFiles(Form& form, TableFileFormat format) {
    // The export reads the store, not the form, so edits still in the form have to be stored
    // first.
    if (!form.storeRecord().ok())
        return;
    const QString title = format == TableFileFormat::Paradox ? QStringLiteral("Export Paradox tables")
                                                           : QStringLiteral("Export CSV files");
    const QString dir = services().chooseFolder(title);
    if (dir.isEmpty())
        return;
    QStringList existing;
    // Only the names this export would write are looked for: a table T gives T.DB or T.csv by
    // format. Other files in the folder raise no question.
    for (const model::TableDef& t : model::tables())
        if (const QString name = QLatin1String(t.name) + extensionOf(format); QDir(dir).exists(name))
            existing << name;
    // True past the question below only if the user agreed to replace the files it lists.
    const bool force = !existing.isEmpty();
    if (force && !services().msgQuestion(
                     title, QStringLiteral("%1 already holds %2. Replace them?")
                                .arg(QDir::toNativeSeparators(dir), existing.join(QStringLiteral(", ")))))
        return;
    const model::Store& store = form.cursor().store();
    withProgress(form, title, [&](QTextStream& out, QTextStream& err, const exchange::Progress& goOn) {
        exchange::exportFiles(exchangeFormat(format), dir, store, force, out, err, goOn);
    });
}

}  // namespace salary::host
