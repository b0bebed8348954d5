/*
 * Finds a shared-variable plug-in by its alias path and passes calls on to the object it makes.
 * Library::open splits the path, aliasFolder turns the alias into a folder, and the matching files
 * there are tried in turn until one yields an object. The handle owns that object, and having it
 * is what being open means.
 */
#include "library.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QRegularExpression>

namespace salary::host {
namespace {

// Which library file a form opened, for checking an installation; off unless
// QT_LOGGING_RULES="salary.library.debug=true".
Q_LOGGING_CATEGORY(libraryLog, "salary.library", QtWarningMsg)

}  // namespace

QString pluginFolder() {
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(SALARY_PLUGIN_DIR_FROM_BIN)));
}

Library::Library() = default;
Library::~Library() = default;
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;

// An empty setting counts as none. The alias VOR is looked up in SALARY_ALIAS_VOR and otherwise
// means the folder "vor".
QString Library::aliasFolder(const QString& alias) {
    const QByteArray setting = qgetenv(("SALARY_ALIAS_" + alias.toUpper()).toLatin1().constData());
    if (!setting.isEmpty())
        return QString::fromLocal8Bit(setting);
    return QDir(pluginFolder()).filePath(alias.toLower());
}

bool Library::open(const QString& aliasPath, const QString& storeLocation) {
    // The former object goes before the path is even checked, so a failed open leaves the handle
    // closed and not on the earlier library.
    impl_.reset();
    error_.clear();
    // ":ALIAS:Name", both plain words, so the path can never point anywhere else.
    static const QRegularExpression pattern(QStringLiteral("^:([A-Za-z0-9_]+):([A-Za-z0-9_]+)$"));
    const auto m = pattern.match(aliasPath);
    if (!m.hasMatch()) {
        error_ = QStringLiteral("%1 is no library path.").arg(aliasPath);
        return false;
    }
    const QDir folder(aliasFolder(m.captured(1)));
    const QString wanted = m.captured(2).toLower();
    for (const QString& file : folder.entryList(QDir::Files)) {
        // Case does not matter, and a "lib" prefix is allowed: VarLib is found as "varlib.dll" and
        // as "libVarLib.so".
        const QString base = QFileInfo(file).completeBaseName().toLower();
        if (base != wanted && base != QStringLiteral("lib") + wanted)
            continue;
        // Destroying the loader does not unload the plug-in, so the object made from it can
        // outlive this loop.
        QPluginLoader loader(folder.filePath(file));
        if (auto* module = qobject_cast<SharedVariablesModule*>(loader.instance())) {
            impl_ = module->open(storeLocation);
            if (impl_) {
                qCDebug(libraryLog) << "opened" << aliasPath << "from" << loader.fileName();
                return true;
            }
        }
        // The search goes on after a failure, and a later one replaces this message.
        error_ = loader.errorString();
    }
    if (error_.isEmpty())
        error_ = QStringLiteral("There is no library %1 in %2.").arg(m.captured(2), folder.path());
    qCDebug(libraryLog) << "cannot open" << aliasPath << ":" << error_;
    return false;
}

bool Library::getUpdateAccess() { return impl_ && impl_->getUpdateAccess(); }

void Library::setVar(const QVariant& value) {
    if (impl_)
        impl_->setVar(value);
}

QVariant Library::var() const { return impl_ ? impl_->var() : QVariant(); }

}  // namespace salary::host
