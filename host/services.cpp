#include "services.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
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
        return QMessageBox::question(QApplication::activeWindow(), title, question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    info_ = [](const QString& title, const QString& text) {
        QMessageBox::information(QApplication::activeWindow(), title, text);
    };
    folder_ = [](const QString& title) { return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title); };
    text_ = [](const QString& title, const QString& label) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, label, QLineEdit::Normal, {}, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
}

void Services::Beep() { beep_(); }

bool Services::msgQuestion(const QString& title, const QString& question) {
    return question_(title, question);
}

void Services::MsgInfo(const QString& title, const QString& text) { info_(title, text); }

QString Services::chooseFolder(const QString& title) { return folder_(title); }

std::optional<QString> Services::askText(const QString& title, const QString& label) { return text_(title, label); }

void Services::SetMouseShape(MouseShape shape) {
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

}  // namespace salary::host
