#include "program_settings.h"

#include "model/store_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace salary::app {
namespace {

// An XDG base folder: the variable's value when it is an absolute path (the standard
// says to ignore a relative one), else its default under the home folder.
QString xdgFolder(const char* variable, const char* underHome) {
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::home().filePath(QLatin1String(underHome));
}

struct FileValue {
    QString value;
    QString file;  // the settings file that gave it
};

struct FileSettings {
    FileValue store;
    FileValue locale;
};

// Reads path's values over those already in into; a file that is not there is no
// error, since neither file is required.
bool readSettingsFile(const QString& path, FileSettings* into, QString* error) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isReadable()) {
        *error = QStringLiteral("The settings file %1 cannot be read.").arg(path);
        return false;
    }
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        *error = QStringLiteral("The settings file %1 is not in the INI format of key=value lines.").arg(path);
        return false;
    }
    const auto text = [&file](const char* key) -> std::optional<QString> {
        const QVariant v = file.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        // An unquoted value with commas reads as a list, as libpq's lists of hosts are.
        const QString value =
            v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
        return value.trimmed().isEmpty() ? std::nullopt : std::optional(value.trimmed());
    };
    if (const auto store = text("db"))
        into->store = {*store, path};
    if (const auto locale = text("locale"))
        into->locale = {*locale, path};
    return true;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo x(a), y(b);
    return x.exists() && y.exists() && x.canonicalFilePath() == y.canonicalFilePath();
}

}  // namespace

QString systemSettingsFile() {
    // The suite points it at a file of its own, never at the machine's.
    const QString forTests = qEnvironmentVariable("SALARY_SYSTEM_CONFIG");
    return forTests.isEmpty() ? QStringLiteral("/etc/salary/salary.conf") : forTests;
}

QString userSettingsFile() { return QDir(xdgFolder("XDG_CONFIG_HOME", ".config")).filePath("salary/salary.conf"); }

QString standardStorePath() { return QDir(xdgFolder("XDG_DATA_HOME", ".local/share")).filePath("salary/salary.sqlite"); }

bool applySettings(CommonOptions* o, StoreUser who, QString* error) {
    FileSettings files;
    if (!readSettingsFile(systemSettingsFile(), &files, error) || !readSettingsFile(userSettingsFile(), &files, error))
        return false;
    o->locale = qEnvironmentVariable("SALARY_LOCALE");
    if (o->locale.isEmpty())
        o->locale = files.locale.value;
    if (o->storeGiven)
        return true;
    if (const QString fromEnvironment = qEnvironmentVariable("SALARY_DB"); !fromEnvironment.isEmpty()) {
        o->storeLocation = fromEnvironment;
        return true;
    }
    if (!files.store.value.isEmpty()) {
        // Settings files are read by everyone who runs the program.
        if (model::holdsPassword(files.store.value)) {
            *error = QStringLiteral("The settings file %1 names the store with a password (db=). A password belongs "
                                    "in each user's own ~/.pgpass, readable by that user alone, not in a settings "
                                    "file.")
                         .arg(files.store.file);
            return false;
        }
        o->storeLocation = files.store.value;
        return true;
    }
    const QString standard = standardStorePath();
    o->storeLocation = standard;
    o->standardPlace = true;
    // Where earlier versions kept the store without being told.
    QStringList earlier{QDir::current().absoluteFilePath(QStringLiteral("salary.sqlite"))};
    if (who == StoreUser::Window)
        earlier << QDir::home().absoluteFilePath(QStringLiteral("salary.sqlite"));
    for (const QString& old : earlier)
        if (QFileInfo::exists(old) && !sameFile(old, standard)) {
            o->storeLocation = QDir::cleanPath(old);
            o->standardPlace = false;
            o->storeNote = QStringLiteral("Taking the store %1; stores now belong in %2 (move it there, or name it "
                                          "with --db).")
                               .arg(o->storeLocation, standard);
            break;
        }
    return true;
}

bool makeStandardStoreFolder(const CommonOptions& o, QString* error) {
    if (!o.standardPlace)
        return true;
    const QString folder = QFileInfo(o.storeLocation).absolutePath();
    // Each missing folder from the top, as the XDG standard asks: private to its owner.
    QString path;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isDir())
            continue;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("Cannot make the folder %1 for the store: %2.")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

}  // namespace salary::app
