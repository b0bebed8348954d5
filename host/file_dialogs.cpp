#include "file_dialogs.h"



#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QPointer>

namespace salary::host {
namespace {

// Icons and types from the file's name and stat: Qt's own provider reads a file's
// first bytes when its name does not settle its type.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Drive");
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// Lives as long as the process: a dialog's model asks it until the dialog is gone.
const NameOnlyIconProvider& iconProvider() {
    static const NameOnlyIconProvider provider;
    return provider;
}

QAbstractFileIconProvider* nameOnlyIcons() {
    // Asked only const questions.
    return const_cast<NameOnlyIconProvider*>(&iconProvider());
}

// A window is shown before the file lists in it take their first listing, which
// comes through the event loop.
class NameOnlyFileLists final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && dialog->iconProvider() != nameOnlyIcons())
            dialog->setIconProvider(nameOnlyIcons());
        for (auto* model : watched->findChildren<QFileSystemModel*>())
            if (model->iconProvider() != nameOnlyIcons())
                model->setIconProvider(nameOnlyIcons());
        return false;
    }
};

}  // namespace

QFileDialog* newFileDialog(QWidget* parent, const QString& caption, const QString& filter) {
    auto* dialog = new QFileDialog(parent, caption, QString(), filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Set before the dialog lists a folder.
    dialog->setIconProvider(nameOnlyIcons());
    return dialog;
}

void listFilesByNameOnly() {
    static QPointer<NameOnlyFileLists> lists;  // goes with the application
    if (lists || !qApp)
        return;
    // The platform's dialogs, run in the process, guess types by content too.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    lists = new NameOnlyFileLists(qApp);
    qApp->installEventFilter(lists);
}

QString pickFolder(QWidget* parent, const QString& caption) {
    std::unique_ptr<QFileDialog> dialog(newFileDialog(parent, caption));
    dialog->setObjectName(QStringLiteral("chooseFolder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

}  // namespace salary::host
