/*
 * Copies a whole SQLite database into a file and makes sure the bytes have reached the disk. The
 * two public copy functions differ only in where the source connection comes from; both end in
 * copyInto, which runs the backup, takes the copy out of WAL mode, closes it and then syncs it.
 * The copy before an upgrade adds a free file name and passes the result through ExportFiles.
 */
#include "sqlite_copy.h"

#include "sqlite_handle.h"

#include "model/export_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace salary::model::sqlite {
namespace {

QString sqliteText(sqlite3* handle) { return QString::fromUtf8(sqlite3_errmsg(handle)); }

}  // namespace

// The file must have no SQLite connection in this process: closing any descriptor of a file drops
// all the POSIX locks the process holds on it, SQLite's included.
bool syncClosedFile(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // The errno text is taken before close, which could overwrite it.
    if (fd < 0 || ::fsync(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

namespace {

bool copyInto(sqlite3* source, const QString& path, QString* error) {
    sqlite3* copy = nullptr;
    // NOFOLLOW: the file was made a moment ago by the caller; a link put there since is refused.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    bool ok = opened == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        ok = backup != nullptr;
        if (ok) {
            // The step of -1 copies all pages at once. The backup is finished even after a failed
            // step, to release it, and the step's own result is checked too, because finish can
            // report success after a step that was merely busy or locked.
            const int stepped = sqlite3_backup_step(backup, -1);
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
        }
        // The copy is a file on its own: no write-ahead log beside it.
        ok = ok && sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The message belongs to the handle, so it is read before the close. SQLite can give a handle
    // even when opening failed; closing a null one does nothing.
    if (!ok)
        *error = copy ? sqliteText(copy) : QStringLiteral("SQLite cannot open the copy.");
    if (sqlite3_close(copy) != SQLITE_OK && ok) {
        *error = QStringLiteral("SQLite cannot close the copy.");
        ok = false;
    }
    // The sync comes after the close, as syncClosedFile requires.
    return ok && syncClosedFile(path, error);
}

}  // namespace

bool writeSqliteCopy(const QSqlDatabase& db, const QString& path, QString* error) {
    sqlite3* source = sqliteHandle(db);
    if (!source) {
        *error = QStringLiteral("the store is not open.");
        return false;
    }
    return copyInto(source, path, error);
}

bool writeSqliteCopyOf(const QString& store, const QString& path, QString* error) {
    sqlite3* source = nullptr;
    // Without SQLITE_OPEN_CREATE a missing store is an error, not a new empty database.
    bool ok = sqlite3_open_v2(QFile::encodeName(store).constData(), &source, SQLITE_OPEN_READWRITE, nullptr) ==
              SQLITE_OK;
    if (!ok)
        *error = source ? sqliteText(source) : QStringLiteral("SQLite cannot open the store.");
    ok = ok && copyInto(source, path, error);
    sqlite3_close(source);
    return ok;
}

bool leaveWriteAheadLog(const QString& path, QString* error) {
    sqlite3* file = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(file, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        *error = file ? sqliteText(file) : QStringLiteral("SQLite cannot open the file.");
    sqlite3_close(file);
    return ok;
}

bool writeCopyBeforeUpgrade(const QString& store, int layout, QString* written, QString* error) {
    const QFileInfo file(store);
    constexpr int kMostCopies = 100;
    QString name = QStringLiteral("%1.before-upgrade-v%2.sqlite").arg(file.fileName()).arg(layout);
    // For store.db at layout 7 the first name is store.db.before-upgrade-v7.sqlite; if that
    // exists, -v7-2 is tried, then -v7-3, up to -v7-100.
    for (int n = 2; n <= kMostCopies && QFileInfo::exists(file.dir().filePath(name)); ++n)
        name = QStringLiteral("%1.before-upgrade-v%2-%3.sqlite").arg(file.fileName()).arg(layout).arg(n);
    ExportFiles copy;
    QString why;
    // The order matters: begin prepares the file that writePath names, the copy fills it, and
    // commit comes last. The first failure skips the rest, and written is set only after all three
    // succeed.
    if (!copy.begin(file.absolutePath(), {name}, false, &why) || !writeSqliteCopyOf(store, copy.writePath(0), &why) ||
        !copy.commit(&why)) {
        *error = QStringLiteral("the copy of the store as it was before the upgrade cannot be written: %1").arg(why);
        return false;
    }
    *written = copy.finalPath(0);
    return true;
}

}  // namespace salary::model::sqlite
