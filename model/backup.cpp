/*
 * Writes a store into a single backup file and builds a new store from one. Writing goes through
 * ExportFiles: the store's engine fills the path it hands out, and commit comes only after that
 * succeeded. Restoring opens the backup read-only, checks its application id and layout, and only
 * then has the target's engine create a store, with a callback that copies the contents across.
 */
#include "backup.h"

#include "access.h"
#include "engine.h"
#include "engines.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store_copy.h"
#include "store_location.h"
#include "upgrade.h"
#include "upgrade_steps.h"

#include "export_files.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <atomic>

namespace salary::model {

bool backupStore(const Store& store, const QString& file, bool force, QString* error) {
    if (store.isOwnFile(file)) {
        *error = QStringLiteral("%1 is the store's own file: the backup does not replace it.").arg(file);
        return false;
    }
    const QFileInfo where(file);
    ExportFiles files;
    if (!files.begin(where.absolutePath(), {where.fileName()}, force, error))
        return false;
    QString why;
    // A failure returns before commit, so a half-written backup does not take the place of an
    // existing file.
    if (!store.engine().writeBackup(store, files.writePath(0), &why)) {
        *error = QStringLiteral("The backup %1 cannot be written: %2").arg(file, why);
        return false;
    }
    return files.commit(error);
}

namespace {

QString uniqueConnectionName() {
    // Qt replaces a connection when its name is added again, so each backup opened gets its own:
    // salary-backup-1, then salary-backup-2.
    static std::atomic<quint64> next{0};
    return QStringLiteral("salary-backup-%1").arg(++next);
}

// The backup read as it is: SQLite alone opens it, and writes nothing to it.
class BackupFile {
public:
    explicit BackupFile(const QString& path) : connection_(uniqueConnectionName()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // Encoding turns a ? in the file name into %3F, so that only the one appended here starts
        // the URI's query. With immutable=1 SQLite takes no locks and looks for no changes, so the
        // file must stay unchanged while open.
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        // A failed open is not reported here; check() finds it through isOpen(), so it has to run
        // before db() is used for reading.
        db.open();
    }
    ~BackupFile() {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(connection_, false); }

    // Whether it is a backup this program restores.
    bool check(QString* error) const {
        if (!db().isOpen()) {
            *error = sqlErrorText(db().lastError());
            return false;
        }
        QSqlQuery q(db());
        // SQLite reads the file at the first statement, not at open, so a file that is no database
        // fails here.
        if (!run(q, QStringLiteral("PRAGMA application_id"), {}, error) || !q.next())
            return false;
        if (q.value(0).toInt() != kSqliteApplicationId) {
            *error = QStringLiteral("it is no backup of a salary store.");
            return false;
        }
        q.finish();
        const auto stamp = readStamp(db(), engineOf(db()), error);
        if (!stamp)
            return false;
        // The layout must match exactly: at version 7, backups of 6 and 8 are both refused.
        if (stamp->layout != currentSchemaVersion()) {
            *error = QStringLiteral("it holds a store of version %1; this program restores version %2. A command "
                                    "that writes, run on a copy of the backup, upgrades it.")
                         .arg(stamp->layout)
                         .arg(currentSchemaVersion());
            return false;
        }
        return true;
    }

private:
    QString connection_;
};

}  // namespace

bool restoreStore(const QString& file, const QString& target, BackupResult* result, QString* error) {
    QString why;
    const auto where = parseStoreLocation(target, &why);
    if (!where) {
        *error = why;
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("There is no backup %1.").arg(file);
        return false;
    }
    const BackupFile backup(file);
    if (!backup.check(&why)) {
        *error = QStringLiteral("%1 cannot be restored: %2").arg(file, why);
        return false;
    }
    StoreCopy copied;
    OpenRules rules;
    // The callback holds backup, file and copied by reference, so it must not be called after this
    // function returns.
    rules.fillNew = [&](const QSqlDatabase& db, QString* fillError) {
        return copyStoreContents(backup.db(), engineOf(backup.db()), db, engineOf(db),
                                 {effectiveOsUser(), QStringLiteral("restore"), true},
                                 QStringLiteral("restored from the backup %1").arg(QFileInfo(file).fileName()),
                                 &copied, fillError);
    };
    if (!where->engine->createFilled(*where, target, rules, error))
        return false;
    // Filled only on success; after a failure *result is as the caller left it.
    result->employees = copied.employees;
    result->entries = copied.entries;
    result->holders = copied.holders;
    result->holdersLeftOut = copied.holdersLeftOut;
    return true;
}

}  // namespace salary::model
