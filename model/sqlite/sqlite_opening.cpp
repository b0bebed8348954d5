// Opening a store in an SQLite file, and the connection's writes.
#include "sqlite_engine.h"

#include "sqlite_connection.h"

#include "model/access.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "sqlite_copy.h"
#include "model/store_location.h"
#include "model/store_opening.h"
#include "model/value_digest.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salary::model::sqlite {
namespace {

// The file holds SSNs: no one outside the owner and the owner's group may read it.
// SQLite gives its WAL and shared-memory files the mode of the store file.
constexpr mode_t kStoreFileMode = 0660;

bool fileIsThere(const QString& path) { return ::access(QFile::encodeName(path).constData(), F_OK) == 0; }

// A file that is there but cannot be changed: a read-only file, folder (where the
// WAL would go) or medium.
bool cannotBeWritten(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) != 0)
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(name.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0;
}

bool hasModeBits(const QString& path, mode_t bits) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & bits) == bits;
}

// The process's umask without its group bits, for as long as it lives. SQLite
// creates a store's -wal and -shm under the umask and only then gives them the
// store's mode: in between, another user of the group would find them read-only and
// fail to write. Cleared, they are created with the store's mode at once.
class GroupUmask {
public:
    GroupUmask() = default;
    GroupUmask(const GroupUmask&) = delete;
    GroupUmask& operator=(const GroupUmask&) = delete;
    ~GroupUmask() {
        if (saved_)
            ::umask(*saved_);
    }
    void clearGroupBits() {
        if (saved_)
            return;
        saved_ = ::umask(0);
        ::umask(*saved_ & ~mode_t{S_IRWXG});
    }

private:
    std::optional<mode_t> saved_;
};

// Creates the store file, unless it is there already, before SQLite would create it
// readable by every local user. In a setgid folder, the group's own, the group may
// write it whatever the umask.
bool createStoreFile(const QString& path, GroupUmask& umask, QString* error) {
    if (hasModeBits(QFileInfo(path).absolutePath(), S_ISGID))
        umask.clearGroupBits();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kStoreFileMode);
    if (fd < 0 && errno == EEXIST)
        return true;
    if (fd < 0 || ::close(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

QString SqliteEngine::placeKind() const { return QStringLiteral("SQLite file"); }

bool SqliteEngine::parseLocation(const QString& location, StoreLocation* where, QString* error) const {
    if (location.trimmed().isEmpty()) {
        *error = QStringLiteral("No store file was given.");
        return false;
    }
    where->sqlitePath = location;
    where->display = location;
    return true;
}

bool SqliteEngine::locationHoldsPassword(const QString&) const { return false; }

bool SqliteEngine::prepareToOpen(const StoreLocation& where, StoreOpening* opening, QString* error) const {
    if (opening->mustExist && !fileIsThere(where.sqlitePath)) {
        opening->absent = true;
        return false;
    }
    // SQLite creates the -wal and -shm at the store's first read, when it opens.
    auto umask = std::make_shared<GroupUmask>();
    opening->heldUntilOpen = umask;
    opening->readOnly = cannotBeWritten(where.sqlitePath);
    if (!opening->readOnly && !createStoreFile(where.sqlitePath, *umask, error))
        return false;
    if (!opening->readOnly && hasModeBits(where.sqlitePath, S_IWGRP))
        umask->clearGroupBits();
    return true;
}

void SqliteEngine::setConnection(QSqlDatabase& db, const StoreLocation& where, bool readOnly) const {
    if (!readOnly) {
        db.setDatabaseName(where.sqlitePath);
        return;
    }
    // Nothing can change the file while this program reads it, and SQLite needs no
    // lock nor shared-memory file beside it, which it could not create.
    db.setDatabaseName(QUrl::fromLocalFile(where.sqlitePath).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?immutable=1"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
}

void SqliteEngine::configureConnection(const QSqlDatabase& db) const {
    // A double-quoted name of no column would be read as a string, the column's name
    // in every row: an error instead.
    refuseQuotedStrings(db);
    addDigestFunction(db);
}

void SqliteEngine::waitForLocks(const QSqlDatabase& db, LockWait* wait) const { waitForOtherWriters(db, wait); }

// Before anything is written: a file of another program is left as it is.
bool SqliteEngine::isStoreOfThisProgram(const QSqlDatabase& db, QString* error) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("PRAGMA application_id"), {}, error) || !q.next())
        return false;
    const int id = q.value(0).toInt();
    q.finish();
    if (id == kSqliteApplicationId)
        return true;
    // With no stamp, a store from before stores were stamped (its version table is
    // there), or an empty file.
    if (!run(q, QStringLiteral("SELECT count(*), count(CASE WHEN name = ? THEN 1 END) FROM sqlite_master"),
             {QString::fromLatin1(kVersionTable)}, error) ||
        !q.next())
        return false;
    if (id == 0 && (q.value(0).toInt() == 0 || q.value(1).toInt() == 1))
        return true;
    *error = QStringLiteral("the file is not a salary store but another program's; it was left as it was.");
    return false;
}

// WAL lets the form read while a batch command writes; it needs a local file system.
bool SqliteEngine::shareWithReaders(const QSqlDatabase& db, bool readOnly, QString* error) const {
    if (readOnly)
        return true;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("PRAGMA journal_mode=WAL"), {}, error))
        return false;
    if (!q.next() || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("the file cannot be shared in WAL mode; keep it on a local disk.");
        return false;
    }
    return true;
}

bool SqliteEngine::claimOwnRoleIfCopy(const QSqlDatabase&, const ChangeContext&, bool* taken, QString*) const {
    *taken = false;
    return true;
}

bool SqliteEngine::mayUpgrade(const QSqlDatabase&, int, QString*) const { return true; }

bool SqliteEngine::keepCopyBeforeUpgrade(const QString& storeFile, int layout, QString* kept, QString* error) const {
    return writeCopyBeforeUpgrade(storeFile, layout, kept, error);
}

QString SqliteEngine::actingUser(const QSqlDatabase&) const { return effectiveOsUser(); }

bool SqliteEngine::isReadOnly(const QSqlDatabase& db) const { return connectionReadOnly(db); }

bool SqliteEngine::transactionStillOpen(const QSqlDatabase& db) const { return inTransaction(db); }

bool SqliteEngine::failedCommitMayStayOpen() const { return true; }

bool SqliteEngine::isFollowingCopy(const QSqlDatabase&, bool* copy, QString*) const {
    *copy = false;
    return true;
}

std::optional<qint64> SqliteEngine::readOnlyVersion(const QSqlDatabase& db) const { return dataVersion(db); }

}  // namespace salary::model::sqlite
