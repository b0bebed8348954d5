#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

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

}  // namespace

QFileDialog* newFileDialog(QWidget* parent, const QString& caption, const QString& filter) {
    auto* dialog = new QFileDialog(parent, caption, QString(), filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Set before the dialog lists a folder; it asks only const questions.
    dialog->setIconProvider(const_cast<NameOnlyIconProvider*>(&iconProvider()));
    return dialog;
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
