/*
 * Passes each request to a handler held by the one shared Services object. The constructor
 * installs the Qt dialogs through resetHandlers, which can be called again to bring them back; it
 * leaves the mouse shape and the fixed date alone.
 */
#include "services.h"

#include "file_dialogs.h"

#include "model/store.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMessageBox>

namespace salary::host {

Services& Services::instance() {
    static Services s;
    return s;
}

Services::Services() { resetHandlers(); }

void Services::resetHandlers() {
    beep_ = [] { QApplication::beep(); };
    question_ = [](const QString& title, const QString& question) {
        // No is the default button, so pressing Enter does not confirm.
        return QMessageBox::question(QApplication::activeWindow(), title, question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    info_ = [](const QString& title, const QString& text) {
        QMessageBox::information(QApplication::activeWindow(), title, text);
    };
    folder_ = [](const QString& title) { return pickFolder(QApplication::activeWindow(), title); };
}

void Services::Beep() { beep_(); }

bool Services::msgQuestion(const QString& title, const QString& question) {
    return question_(title, question);
}

void Services::MsgInfo(const QString& title, const QString& text) { info_(title, text); }

QString Services::chooseFolder(const QString& title) { return folder_(title); }


void Services::SetMouseShape(MouseShape shape) {
    // Qt stacks override cursors, so asking for Wait twice must push only one.
    if (shape == shape_)
        return;
    shape_ = shape;
    if (shape == MouseShape::Wait)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

QDate Services::Today() const { return asOf_.value_or(QDate::currentDate()); }

bool refusedAsStoreFile(const model::Store& store, const QString& file, const QString& title) {
    if (!store.isOwnFile(file))
        return false;
    services().MsgInfo(title, QStringLiteral("%1 is the store's own file: choose another name.")
                                  .arg(QDir::toNativeSeparators(file)));
    // True means the user has already been told, so the caller only has to stop.
    return true;
}

}  // namespace salary::host
