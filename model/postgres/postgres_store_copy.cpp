/*
 * Backs up a PostgreSQL store into a SQLite file and does the server's part in filling a new
 * PostgreSQL store. A backup checks the right to read the log, opens a snapshot and lets
 * Store::open create the target, whose fillNew rule copies the contents. For a PostgreSQL target,
 * beginLogCopy creates a function and hands back the statement that calls it for each log entry,
 * and endLogCopy drops it, so both belong in the transaction that creates the store.
 */
#include "postgres_engine.h"

#include "model/access.h"
#include "postgres_change_log_sql.h"
#include "model/change_log_sql.h"
#include "model/engine.h"
#include "pg_table_names.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "model/store.h"
#include "model/store_copy.h"

#include <QSqlQuery>

namespace salary::model::postgres {
namespace {

// The log takes rows only from its owner's functions. This one exists only inside the
// transaction that creates the store, works only on a store created in that
// transaction, and is gone again before it commits.
QString restoreFunction(const QString& schema) {
    QStringList params, values;
    // Runs one past the last column, since the seal follows the log's own columns. With three
    // columns the parameters are v0 to v3, and v3 is the seal. All arrive as text, and only the
    // first is cast to bigint.
    for (std::size_t i = 0; i <= std::size(kChangeLogColumns); ++i) {
        params << QStringLiteral("v%1 text").arg(i);
        values << (i == 0 ? QStringLiteral("v0::bigint") : QStringLiteral("v%1").arg(i));
    }
    QStringList columns;
    for (const char* c : kChangeLogColumns)
        columns << quoted(c);
    columns << quoted(kSealColumn);
    // xmin is the transaction that wrote the version table's row. It has 32 bits while
    // txid_current() also counts the wraparounds, hence the remainder by 2^32: 4294967396 becomes
    // 100 and matches an xmin of 100.
    return QStringLiteral("CREATE FUNCTION salary_restore_log_entry(%1) RETURNS void %2 AS $$ BEGIN "
                          "IF (SELECT xmin::text FROM %3) <> mod(txid_current(), 4294967296)::text THEN "
                          "RAISE EXCEPTION 'A change log is restored only into a store created for it.'; END IF; "
                          "INSERT INTO %4 (%5) VALUES (%6); END $$")
        .arg(params.join(QStringLiteral(", ")), pgOwnersRights(schema), PgTables(schema)(kVersionTable),
             PgTables(schema)(kChangeLogTable), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// The store's rows as one state, read in a snapshot that blocks no writer, into a new
// SQLite store at path; *written: the engine of that store, once it is closed.
bool copyInSnapshot(const Store& store, const QString& path, const Engine** written, QString* error) {
    QSqlQuery q(store.database());
    // Asked before anything is created, so a user without the right gets a message naming what is
    // missing, not a copy that fails halfway.
    if (!run(q, QStringLiteral("SELECT has_table_privilege(?, 'SELECT')"), {quoted(kChangeLogTable)}, error) ||
        !q.next())
        return false;
    if (!q.value(0).toBool()) {
        *error = missingRightMessage(store.actingUser(), QStringLiteral("back up the store"));
        return false;
    }
    q.finish();
    // Under REPEATABLE READ, all later reads on this connection see the state at the first one, so
    // employees, history and log agree even if others commit meanwhile.
    if (!run(q, QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"), {}, error))
        return false;
    StoreCopy copied;
    OpenRules rules;
    rules.fillNew = [&](const QSqlDatabase& target, QString* why) {
        return copyStoreContents(store.database(), store.engine(), target, engineOf(target),
                                 {store.actingUser(), QStringLiteral("backup"), true}, {}, &copied, why);
    };
    QString why;
    // The new store lives only inside this if and is closed before the function returns. The
    // engine pointer is used after that.
    if (const std::unique_ptr<Store> copy = Store::open(path, &why, rules))
        *written = &copy->engine();
    run(q, QStringLiteral("ROLLBACK"), {}, &why);
    // Success is judged by this pointer alone, so the caller must pass it in as null.
    if (!*written) {
        *error = why;
        return false;
    }
    return true;
}

}  // namespace

// The server quotes each name itself; a name that is no login, or a group, holds nothing.
bool PostgresEngine::copyRightHolders(const QSqlDatabase& target, StoreCopy* copied, QString* error) const {
    QSqlQuery q(target);
    q.setForwardOnly(true);
    for (const QString& holder : std::as_const(copied->holders)) {
        // Three outcomes: no row for a name that cannot log in, NULL for a login that is already a
        // direct member of the role, otherwise the GRANT to run. NULL reads back as an empty
        // string, so nothing is granted twice.
        if (!run(q,
                 QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                "WHERE g.rolname = salary_update_role() AND m.member = r.oid) THEN NULL ELSE "
                                "format('GRANT %I TO %I', salary_update_role(), rolname) END FROM pg_roles r "
                                "WHERE rolname = ? AND rolcanlogin"),
                 {holder}, error))
            return false;
        if (!q.next()) {
            // A holder unknown to this server does not fail the copy; the name is kept for the
            // caller.
            copied->holdersLeftOut << holder;
            continue;
        }
        const QString grant = q.value(0).toString();
        q.finish();
        if (!grant.isEmpty() && !run(q, grant, {}, error))
            return false;
    }
    return true;
}

// The statement has a placeholder for each parameter of the function: the log's columns in order,
// then the seal.
bool PostgresEngine::beginLogCopy(const QSqlDatabase& target, QString* insertSql, QString* error) const {
    QSqlQuery q(target);
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    if (!run(q, restoreFunction(schema), {}, error))
        return false;
    QStringList marks;
    for (std::size_t i = 0; i <= std::size(kChangeLogColumns); ++i)
        marks << QStringLiteral("?");
    *insertSql = QStringLiteral("SELECT salary_restore_log_entry(%1)").arg(marks.join(QStringLiteral(", ")));
    return true;
}

bool PostgresEngine::endLogCopy(const QSqlDatabase& target, QString* error) const {
    QSqlQuery q(target);
    // PostgreSQL identifies a function by its argument types, so this list must have as many text
    // entries as restoreFunction declares parameters.
    return run(q, QStringLiteral("DROP FUNCTION salary_restore_log_entry(%1)")
                      .arg(QStringList(static_cast<qsizetype>(std::size(kChangeLogColumns) + 1), QStringLiteral("text"))
                               .join(QStringLiteral(", "))),
               {}, error);
}

// Rows copied with their own ROW_ID do not advance the sequence, and later inserts would repeat
// those ids. With false as the last argument the next id is the value itself: 42 after a highest
// id of 41, 1 for an empty table. The table name is parsed as an identifier and keeps its quotes;
// the column name is taken literally.
bool PostgresEngine::restartRowIds(const QSqlDatabase& target, QString* error) const {
    QSqlQuery q(target);
    return run(q,
               QStringLiteral("SELECT setval(pg_get_serial_sequence('\"SALHIST\"', 'ROW_ID'), "
                              "coalesce(max(\"ROW_ID\"), 0) + 1, false) FROM \"SALHIST\""),
               {}, error);
}

bool PostgresEngine::writeBackup(const Store& store, const QString& path, QString* error) const {
    const Engine* written = nullptr;
    // The file is settled by the engine of the store just written, not by this one, and only once
    // the copy has succeeded and set the pointer.
    return copyInSnapshot(store, path, &written, error) && written->settleClosedFile(path, error);
}

bool PostgresEngine::settleClosedFile(const QString&, QString*) const { return true; }

bool PostgresEngine::createFilled(const StoreLocation&, const QString& target, const OpenRules& rules,
                                  QString* error) const {
    // The opened store is closed again at the end of this statement; only whether it could be
    // created and filled is returned.
    return Store::open(target, error, rules) != nullptr;
}


}  // namespace salary::model::postgres
