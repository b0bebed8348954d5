#include "store_copy.h"

#include "engines.h"
#include "pg_table_names.h"

#include "access.h"
#include "audit_chain.h"
#include "change_log_sql.h"
#include "postgres/postgres_change_log_sql.h"
#include "personal_values.h"
#include "row_sql.h"
#include "schema.h"
#include "sql_names.h"
#include "sql_query.h"

namespace salary::model {
namespace {

// Rows per INSERT: one statement for many rows is what makes a copy of a large store
// quick on PostgreSQL, where each statement is a round trip and runs its statement
// triggers. Well within both engines' limits on bound values.
constexpr int kRowsPerInsert = 500;

QString insertRowsSql(const TableDef& def, TableId id, int rows) {
    QStringList marks;
    for (std::size_t i = 0; i < def.fields.size() + (def.manyPerEmployee ? 1 : 0); ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(quoted(def.name), selectColumns(id), QStringList(rows, row).join(QStringLiteral(", ")));
}

// Every row through the record model, which gives each value in the form either
// engine stores; a history row keeps its id, which the log's entries name.
bool copyTable(const QSqlDatabase& source, const QSqlDatabase& target, TableId id, qint64* rows, QString* error) {
    const TableDef& def = table(id);
    QSqlQuery from(source);
    from.setForwardOnly(true);
    const QString order = def.manyPerEmployee ? quoted(kRowIdColumn) : quoted("NAME");
    if (!run(from, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(selectColumns(id), quoted(def.name), order),
             {}, error))
        return false;
    QSqlQuery full(target);
    if (!prepare(full, insertRowsSql(def, id, kRowsPerInsert), error))
        return false;
    std::vector<Record> pending;
    const auto write = [&](QSqlQuery& insert) {
        for (const Record& r : pending) {
            bindFields(insert, r);
            if (def.manyPerEmployee)
                insert.addBindValue(r.rowId);
        }
        pending.clear();
        return execute(insert, error);
    };
    *rows = 0;
    while (from.next()) {
        pending.push_back(readRecord(from, id));
        ++*rows;
        if (pending.size() == static_cast<std::size_t>(kRowsPerInsert) && !write(full))
            return false;
    }
    if (pending.empty())
        return true;
    QSqlQuery rest(target);
    return prepare(rest, insertRowsSql(def, id, static_cast<int>(pending.size())), error) && write(rest);
}

// The access triggers log every grant; the holders copied are in the copied log already.
bool copyHolders(const QSqlDatabase& target, SqlDialect dialect, StoreCopy* copied, QString* error) {
    QSqlQuery q(target);
    q.setForwardOnly(true);
    if (dialect == SqlDialect::Sqlite) {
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
    // The server quotes each name itself; a name that is no login, or a group, holds nothing.
    for (const QString& holder : std::as_const(copied->holders)) {
        if (!run(q,
                 QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                "WHERE g.rolname = salary_update_role() AND m.member = r.oid) THEN NULL ELSE "
                                "format('GRANT %I TO %I', salary_update_role(), rolname) END FROM pg_roles r "
                                "WHERE rolname = ? AND rolcanlogin"),
                 {holder}, error))
            return false;
        if (!q.next()) {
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

// PostgreSQL: the log takes rows only from its owner's functions. This one exists
// only inside the transaction that creates the store, works only on a store created
// in that transaction, and is gone again before it commits.
QString pgRestoreFunction(const QString& schema) {
    QStringList params, values;
    for (std::size_t i = 0; i <= std::size(kChangeLogColumns); ++i) {
        params << QStringLiteral("v%1 text").arg(i);
        values << (i == 0 ? QStringLiteral("v0::bigint") : QStringLiteral("v%1").arg(i));
    }
    QStringList columns;
    for (const char* c : kChangeLogColumns)
        columns << quoted(c);
    columns << quoted(kSealColumn);
    return QStringLiteral("CREATE FUNCTION salary_restore_log_entry(%1) RETURNS void %2 AS $$ BEGIN "
                          "IF (SELECT xmin::text FROM %3) <> mod(txid_current(), 4294967296)::text THEN "
                          "RAISE EXCEPTION 'A change log is restored only into a store created for it.'; END IF; "
                          "INSERT INTO %4 (%5) VALUES (%6); END $$")
        .arg(params.join(QStringLiteral(", ")), pgOwnersRights(schema), PgTables(schema)(kVersionTable),
             PgTables(schema)(kChangeLogTable), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

bool copyLog(const QSqlDatabase& source, const QSqlDatabase& target, SqlDialect dialect, StoreCopy* copied,
             QString* error) {
    QSqlQuery q(target);
    QString insert;
    if (dialect == SqlDialect::Postgres) {
        const QString schema = storeSchema(q, error);
        if (schema.isEmpty())
            return false;
        if (!run(q, pgRestoreFunction(schema), {}, error))
            return false;
        QStringList marks;
        for (std::size_t i = 0; i <= std::size(kChangeLogColumns); ++i)
            marks << QStringLiteral("?");
        insert = QStringLiteral("SELECT salary_restore_log_entry(%1)").arg(marks.join(QStringLiteral(", ")));
    } else {
        QStringList columns, marks;
        for (const char* c : kChangeLogColumns) {
            columns << quoted(c);
            marks << QStringLiteral("?");
        }
        columns << quoted(kSealColumn);
        marks << QStringLiteral("?");
        insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(quoted(kChangeLogTable), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    if (!prepare(q, insert, error))
        return false;
    bool ok = true;
    // Each value as the text it was sealed as: the seals hold on either engine.
    const bool read = forEachLoggedChange(source, 0, [&](const ChangeEntry& e) {
        if (!ok)
            return;
        for (const auto& column : e.columns)
            q.addBindValue(column ? QVariant(*column) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(e.seal ? QVariant(*e.seal) : QVariant(QMetaType(QMetaType::QString)));
        ok = execute(q, error);
        ++copied->entries;
    }, error);
    if (!read || !ok)
        return false;
    q.finish();
    return dialect != SqlDialect::Postgres ||
           run(q, QStringLiteral("DROP FUNCTION salary_restore_log_entry(%1)")
                      .arg(QStringList(static_cast<qsizetype>(std::size(kChangeLogColumns) + 1), QStringLiteral("text"))
                               .join(QStringLiteral(", "))),
               {}, error);
}

}  // namespace

bool copyStoreContents(const QSqlDatabase& source, SqlDialect sourceDialect, const QSqlDatabase& target,
                       SqlDialect targetDialect, const ChangeContext& context, const QString& summary,
                       StoreCopy* copied, QString* error) {
    ChangeContext bulk = context;
    bulk.bulk = true;
    QSqlQuery q(target);
    if (!engineFor(targetDialect).setChangeContext(q, bulk, error))
        return false;
    for (const TableId id : {TableId::Salary, TableId::Salpers, TableId::Salhist}) {
        qint64 rows = 0;
        if (!copyTable(source, target, id, &rows, error))
            return false;
        if (id == TableId::Salary)
            copied->employees = rows;
    }
    if (targetDialect == SqlDialect::Postgres &&
        !run(q,
             QStringLiteral("SELECT setval(pg_get_serial_sequence('\"SALHIST\"', 'ROW_ID'), "
                            "coalesce(max(\"ROW_ID\"), 0) + 1, false) FROM \"SALHIST\""),
             {}, error))
        return false;
    copied->holders = usersHavingRight(source, engineFor(sourceDialect));
    if (!copyHolders(target, targetDialect, copied, error) ||
        !copyPersonalReaders(source, engineFor(sourceDialect), target, engineFor(targetDialect), error) ||
        !copyLog(source, target, targetDialect, copied, error))
        return false;
    copied->holders = usersHavingRight(target, engineFor(targetDialect));
    if (!summary.isEmpty() && !engineFor(targetDialect).logSummary(q, bulk, summary, error))
        return false;
    return sealPending(target, engineFor(targetDialect), error) && engineFor(targetDialect).clearChangeContext(q, error);
}

}  // namespace salary::model
