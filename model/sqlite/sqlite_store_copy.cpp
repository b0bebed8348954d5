/*
 * Handles the SQLite side of copying, backing up and restoring a store: its right holders, the
 * insert for its log rows, and the file itself. Holders are granted anew in the target while the
 * trigger that logs grants is absent. A restore fills a file under a provisional path, syncs it
 * and only then commits it to its final name, so a failure before that leaves nothing under that
 * name.
 */
#include "sqlite_engine.h"

#include "sqlite_copy.h"

#include "model/access.h"
#include "model/change_log_sql.h"
#include "model/export_files.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/store.h"
#include "model/store_copy.h"
#include "model/store_location.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace salary::model::sqlite {

// The access triggers log every grant; the holders copied are in the copied log already.
bool SqliteEngine::copyRightHolders(const QSqlDatabase& target, StoreCopy* copied, QString* error) const {
    // The trigger's text has to be read before the drop, because sqlite_master loses it with the
    // trigger. It is created again only after the last holder is in; a failed grant returns
    // earlier, so the caller must undo the whole copy then.
    QSqlQuery q(target);
    q.setForwardOnly(true);
    const QString trigger = QStringLiteral("SALARY_ACCESS_LOG_INSERT");
    if (!run(q, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {trigger},
             error) ||
        !q.next()) {
        *error = error->isEmpty() ? QStringLiteral("the store's access trigger is missing.") : *error;
        return false;
    }
    const QString recreate = q.value(0).toString();
    q.finish();
    if (!run(q, QStringLiteral("DROP TRIGGER %1").arg(quoted(trigger)), {}, error))
        return false;
    for (const QString& holder : std::as_const(copied->holders))
        if (!grantRight(target, holder, error))
            return false;
    return run(q, recreate, {}, error);
}

// Only builds the insert. The caller binds the values in the order of kChangeLogColumns and the
// seal last, as the markers carry no names.
bool SqliteEngine::beginLogCopy(const QSqlDatabase&, QString* insertSql, QString*) const {
    QStringList columns, marks;
    for (const char* c : kChangeLogColumns) {
        columns << quoted(c);
        marks << QStringLiteral("?");
    }
    columns << quoted(kSealColumn);
    marks << QStringLiteral("?");
    *insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(quoted(kChangeLogTable), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return true;
}

// beginLogCopy changes nothing in the database, so there is nothing to put back.
bool SqliteEngine::endLogCopy(const QSqlDatabase&, QString*) const { return true; }

bool SqliteEngine::restartRowIds(const QSqlDatabase&, QString*) const { return true; }

bool SqliteEngine::writeBackup(const Store& store, const QString& path, QString* error) const {
    return writeSqliteCopy(store.database(), path, error);
}

// The write-ahead log is left first, so that the sync covers the file as that step leaves it. If
// leaving fails, the sync is not tried and the error is that of the first step.
bool SqliteEngine::settleClosedFile(const QString& path, QString* error) const {
    return leaveWriteAheadLog(path, error) && syncClosedFile(path, error);
}

bool SqliteEngine::createFilled(const StoreLocation& where, const QString& target, const OpenRules& rules,
                                QString* error) const {
    // Written beside its name and moved there whole: never over a file.
    const QFileInfo place(where.sqlitePath);
    // exists() follows a link and is false for one whose target is gone, so links are tested
    // separately.
    if (place.exists() || place.isSymLink()) {
        *error = QStringLiteral("There is a file %1 already; a restore makes a new store, beside any other.")
                     .arg(target);
        return false;
    }
    ExportFiles files;
    if (!files.begin(place.absolutePath(), {place.fileName()}, false, error))
        return false;
    // Closed before the file is synced: nothing but SQLite opens a store it has open.
    QString why;
    const bool filled = Store::open(files.writePath(0), &why, rules) != nullptr;
    // why carries the reason of whichever step failed, opening or syncing; the sync is not tried
    // on a store that did not open.
    if (!filled || !syncClosedFile(files.writePath(0), &why)) {
        *error = QStringLiteral("The store %1 cannot be restored: %2").arg(target, why);
        return false;
    }
    // The commit comes after the sync, so the final name is given only to a file already synced.
    return files.commit(error);
}

}  // namespace salary::model::sqlite
