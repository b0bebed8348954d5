/*
 * Puts a set of files into place after all of them are written. begin() makes a temporary file for
 * each name, the caller fills the files at writePath(), and commit() renames them one after
 * another, with the same index meaning the same name throughout. The temporary files lie in the
 * target folder because rename() cannot move a file to another file system.
 */
#include "export_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace salary::exchange {
namespace {

// rename() that fails instead of replacing an existing file.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
    // The system tests and renames in one step, so no other program can create the file in
    // between.
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two mean that the flag or the call is not supported; other errors, such as an existing
    // target, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: check, then rename.
    if (QFile::exists(QFile::decodeName(to))) {
        // commit() builds its message from errno, which the existence test does not set to this
        // reason.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
}

}  // namespace

// Defined here because the header only declares QTemporaryFile, and deleting the files needs the
// full type.
ExportFiles::ExportFiles() = default;
ExportFiles::~ExportFiles() = default;

bool ExportFiles::begin(const QString& dir, const QStringList& names, bool force, QString* error) {
    dir_ = dir;
    names_ = names;
    force_ = force;
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    if (!force) {
        QStringList present;
        // Gathers all the names before refusing, so that the message lists every file in the way.
        for (int i = 0; i < names.size(); ++i)
            if (QFileInfo::exists(finalPath(i)))
                present << names[i];
        if (!present.isEmpty()) {
            *error = QStringLiteral("%1 already holds %2; nothing was written. Give --force to replace them.")
                         .arg(QDir::toNativeSeparators(dir), present.join(QStringLiteral(", ")));
            return false;
        }
    }
    for (const QString& name : names) {
        // Qt replaces the X letters to make a name not yet in use, such as .SALARY.csv-aB3dEf for
        // SALARY.csv.
        auto file = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral(".%1-XXXXXX").arg(name)));
        if (!file->open()) {
            *error = QStringLiteral("A file cannot be created in %1: %2")
                         .arg(QDir::toNativeSeparators(dir), file->errorString());
            return false;
        }
        // Closing keeps the file on disk under its name, to be opened again by path; it is removed
        // when its object is destroyed.
        file->close();
        files_.push_back(std::move(file));
    }
    return true;
}

QString ExportFiles::writePath(int index) const { return files_.at(static_cast<std::size_t>(index))->fileName(); }

QString ExportFiles::finalPath(int index) const { return QDir(dir_).filePath(names_.at(index)); }

bool ExportFiles::commit(QString* error) {
    for (int i = 0; i < names_.size(); ++i) {
        const QByteArray from = QFile::encodeName(writePath(i));
        const QByteArray to = QFile::encodeName(finalPath(i));
        const bool moved = force_ ? std::rename(from.constData(), to.constData()) == 0 : renameNoReplace(from, to);
        if (!moved) {
            // Files moved before the failure stay in place: if the third fails, the message names
            // the first two.
            QStringList done = names_.mid(0, i);
            *error = QStringLiteral("%1 cannot be written: %2.%3")
                         .arg(QDir::toNativeSeparators(finalPath(i)), QString::fromLocal8Bit(std::strerror(errno)),
                              done.isEmpty() ? QString()
                                             : QStringLiteral(" Already written: %1.").arg(done.join(u", ")));
            return false;
        }
        // The file now belongs to its final name, so the destructor has nothing to remove for it.
        files_[static_cast<std::size_t>(i)]->setAutoRemove(false);
    }
    return true;
}

}  // namespace salary::exchange
