#include "store_copy.h"

#include "access.h"
#include "audit_chain.h"
#include "change_log_sql.h"
#include "engine.h"
#include "engines.h"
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

bool copyLog(const QSqlDatabase& source, const QSqlDatabase& target, const Engine& engine, StoreCopy* copied,
             QString* error) {
    QString insert;
    if (!engine.beginLogCopy(target, &insert, error))
        return false;
    QSqlQuery q(target);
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
    return engine.endLogCopy(target, error);
}

}  // namespace

bool copyStoreContents(const QSqlDatabase& source, const Engine& sourceEngine, const QSqlDatabase& target,
                       const Engine& targetEngine, const ChangeContext& context, const QString& summary,
                       StoreCopy* copied, QString* error) {
    ChangeContext bulk = context;
    bulk.bulk = true;
    QSqlQuery q(target);
    if (!targetEngine.setChangeContext(q, bulk, error))
        return false;
    for (const TableId id : {TableId::Salary, TableId::Salpers, TableId::Salhist}) {
        qint64 rows = 0;
        if (!copyTable(source, target, id, &rows, error))
            return false;
        if (id == TableId::Salary)
            copied->employees = rows;
    }
    if (!targetEngine.restartRowIds(target, error))
        return false;
    copied->holders = usersHavingRight(source, sourceEngine);
    if (!targetEngine.copyRightHolders(target, copied, error) ||
        !copyPersonalReaders(source, sourceEngine, target, targetEngine, error) ||
        !copyLog(source, target, targetEngine, copied, error))
        return false;
    copied->holders = usersHavingRight(target, targetEngine);
    if (!summary.isEmpty() && !targetEngine.logSummary(q, bulk, summary, error))
        return false;
    return sealPending(target, targetEngine, error) && targetEngine.clearChangeContext(q, error);
}

}  // namespace salary::model
