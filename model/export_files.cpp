/*
 * Writes a group of files under temporary names and gives them their final names in one late step.
 * begin() or beginFile() checks the targets and start() creates the temporaries; the content then
 * arrives through write(), through a device that forwards to it, or from a writer that opens
 * writePath() itself. commit() syncs and closes every file before it renames the first. The first
 * failed write is kept in failure_, which stops later writes to any of the files and makes
 * commit() refuse. An index means the same file in names_ and files_, and the destructor removes
 * the temporaries that were not moved.
 */
#include "export_files.h"

#include "system_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salary::model {
namespace {

using model::systemText;
using model::writeAll;

bool present(const QByteArray& path) {
    // lstat() does not follow links, so a link counts as present even when its target is gone.
    struct stat st {};
    return lstat(path.constData(), &st) == 0;
}

// rename() that fails instead of replacing an existing file.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, such as EEXIST for a name already taken, are final, and errno stays set for
    // the caller's message.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: check, then rename.
    if (present(to)) {
        // The successful lstat() left no reason in errno; this gives the same one renameat2()
        // gives for a taken name.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
}

// A new file of a name no one else has taken, beside the final one: never a link
// someone left there. The kernel applies the umask to mode; a private file is then
// made exactly 0600, whatever the umask.
int createTemporary(const QString& dir, const QString& name, FileReaders readers, QString* path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const mode_t mode = readers == FileReaders::Owner ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        // sizeof counts the closing zero byte: 63 - 1 = 62 letters and digits, so bounded() draws
        // 0 to 61. The name "pay.csv" may become ".pay.csv-k3Zq9A".
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        *path = QDir(dir).filePath(QStringLiteral(".%1-%2").arg(name, suffix));
        // O_EXCL makes the open fail when the name exists, even as a link, so the descriptor is
        // always that of a file created here.
        const int fd = ::open(QFile::encodeName(*path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (readers == FileReaders::Owner && fchmod(fd, 0600) != 0) {
                // close() and unlink() may overwrite errno, and the caller reports why fchmod()
                // failed.
                const int failure = errno;
                ::close(fd);
                ::unlink(QFile::encodeName(*path).constData());
                errno = failure;
                return -1;
            }
            return fd;
        }
        // Only a taken name is worth another draw; any other error ends the attempts with its
        // errno.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Writes through the files, as QPdfWriter wants a device: it only appends.
class FileDevice : public QIODevice {
public:
    // The device opens itself, so its user can write at once. It keeps a reference to the
    // ExportFiles and must not outlive it.
    FileDevice(ExportFiles& files, int index) : files_(files), index_(index) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // A block counts as written whole or not at all. The failure is also kept in the
        // ExportFiles, so commit() refuses even if the writer using this device ignores the -1.
        return files_.write(index_, QByteArrayView(data, size)) ? size : -1;
    }

private:
    ExportFiles& files_;
    int index_;
};

}  // namespace

ExportFiles::ExportFiles() = default;

ExportFiles::~ExportFiles() {
    // After a commit() that failed midway, the files already moved stay under their final names
    // and only the others are removed. A descriptor of -1 was already closed by commit().
    for (File& f : files_) {
        if (f.fd >= 0)
            ::close(f.fd);
        if (!f.moved)
            ::unlink(QFile::encodeName(f.temporary).constData());
    }
}

bool ExportFiles::begin(const QString& dir, const QStringList& names, bool force, QString* error) {
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Every name is checked before any temporary is made, so the message can list all the files in
    // the way.
    QStringList there;
    for (const QString& name : names)
        if (!force && present(QFile::encodeName(QDir(dir).filePath(name))))
            there << name;
    if (!there.isEmpty()) {
        *error = QStringLiteral("%1 already holds %2; nothing was written. Give --force to replace them.")
                     .arg(QDir::toNativeSeparators(dir), there.join(QStringLiteral(", ")));
        return false;
    }
    return start(dir, names, force, FileReaders::Owner, error);
}

bool ExportFiles::beginFile(const QString& path, bool force, FileReaders readers, QString* error) {
    const QFileInfo info(path);
    // "out/" has an empty file name and is refused. A link to a folder passes, because the rename
    // replaces the link itself.
    if (info.fileName().isEmpty() || (info.isDir() && !info.isSymLink())) {
        *error = QStringLiteral("%1 is a folder; give the name of a file.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!force && present(QFile::encodeName(path))) {
        *error = QStringLiteral("%1 is already there; nothing was written. Give --force to replace it.")
                     .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // For a bare name such as "pay.pdf", path() is ".", the current folder.
    return start(info.path(), {info.fileName()}, force, readers, error);
}

bool ExportFiles::start(const QString& dir, const QStringList& names, bool force, FileReaders readers,
                        QString* error) {
    dir_ = dir;
    names_ = names;
    force_ = force;
    // The temporaries lie in the target folder because rename() cannot cross file systems. If one
    // cannot be created, those before it are already in files_ and the destructor removes them.
    for (const QString& name : names) {
        File f;
        f.fd = createTemporary(dir, name, readers, &f.temporary);
        if (f.fd < 0) {
            *error = QStringLiteral("A file cannot be created in %1: %2")
                         .arg(QDir::toNativeSeparators(dir), systemText());
            return false;
        }
        files_.push_back(std::move(f));
    }
    return true;
}

QString ExportFiles::writePath(int index) const { return files_.at(static_cast<std::size_t>(index)).temporary; }

QString ExportFiles::finalPath(int index) const { return QDir(dir_).filePath(names_.at(index)); }

// Returns false in every case so that write() can pass it on. Later errors do not replace the
// first.
bool ExportFiles::fail(int index, int error) {
    if (failure_.isEmpty())
        failure_ = QStringLiteral("%1 cannot be written: %2.")
                       .arg(QDir::toNativeSeparators(finalPath(index)), systemText(error));
    return false;
}

bool ExportFiles::write(int index, QByteArrayView bytes) {
    if (!failure_.isEmpty())
        return false;
    return writeAll(files_.at(static_cast<std::size_t>(index)).fd, bytes) || fail(index, errno);
}

std::unique_ptr<QIODevice> ExportFiles::device(int index) { return std::make_unique<FileDevice>(*this, index); }

bool ExportFiles::commit(QString* error) {
    // A full disk may show only when the written blocks get their place.
    for (std::size_t i = 0; i < files_.size() && failure_.isEmpty(); ++i) {
        File& f = files_[i];
        // exchange() clears the descriptor before the result of close() is known, so the
        // destructor never closes it a second time. When fsync() fails, close() is skipped and the
        // descriptor is left to the destructor.
        if (fsync(f.fd) != 0 || ::close(std::exchange(f.fd, -1)) != 0)
            fail(static_cast<int>(i), errno);
    }
    if (!failure_.isEmpty()) {
        *error = failure_;
        return false;
    }
    for (int i = 0; i < names_.size(); ++i) {
        File& f = files_[static_cast<std::size_t>(i)];
        const QByteArray from = QFile::encodeName(f.temporary);
        const QByteArray to = QFile::encodeName(finalPath(i));
        // rename() replaces a link at the final name itself, never what it points to.
        const bool moved = force_ ? std::rename(from.constData(), to.constData()) == 0 : renameNoReplace(from, to);
        if (!moved) {
            // The files before i are in place and are not moved back: a failure at i = 2 names the
            // first two as written.
            QStringList done = names_.mid(0, i);
            *error = QStringLiteral("%1 cannot be written: %2.%3")
                         .arg(QDir::toNativeSeparators(finalPath(i)), systemText(),
                              done.isEmpty() ? QString()
                                             : QStringLiteral(" Already written: %1.").arg(done.join(u", ")));
            return false;
        }
        // From here the destructor must not unlink the temporary name, which no longer belongs to
        // this file.
        f.moved = true;
    }
    // The new names last through a power cut only once the folder is synced; the
    // files are whole either way.
    if (const int folder = ::open(QFile::encodeName(dir_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace salary::model
