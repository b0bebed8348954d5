/*
 * Writes single rows and keeps the three tables tied together by NAME: a detail row needs its
 * employee, and an employee renamed or deleted takes the SALPERS and SALHIST rows along. An insert
 * or a rename checks the key first; updates and deletes then touch the row only if it still holds
 * the values of `before`, and otherwise report a conflict. No transaction is begun or committed
 * here, so the caller must hold one for a failure between two statements to leave nothing half
 * done.
 */
#include "row_writer.h"

#include "engine.h"
#include "name_find.h"
#include "row_sql.h"
#include "sql_names.h"
#include "sql_query.h"
#include "write_results.h"

namespace salary::model {
namespace {

WriteResult conflict(const Record& before) {
    const QString what = before.table == TableId::Salary    ? QStringLiteral("the record")
                         : before.table == TableId::Salpers ? QStringLiteral("the personal data")
                                                            : QStringLiteral("a salary history entry");
    return {WriteOutcome::Conflict,
            QStringLiteral("Another user changed %1 of %2 after it was shown; nothing was stored. "
                           "Show the employee again to see what is stored now.")
                .arg(what, before.name()),
            {}};
}

}  // namespace

RowWriter::RowWriter(QSqlDatabase db, const Engine& engine) : db_(std::move(db)), engine_(engine) {}

// The SQL counts only while the slot is empty, so a slot must be given the same text each time. A
// failed prepare empties it again, and the next call retries. The pointer leads into the slot,
// which keeps ownership.
QSqlQuery* RowWriter::preparedOnce(std::optional<QSqlQuery>& slot, const QString& sql, QString* error) {
    if (!slot) {
        slot.emplace(db_);
        if (!prepare(*slot, sql, error)) {
            slot.reset();
            return nullptr;
        }
    }
    return &*slot;
}

// nullopt means the lookup failed and says nothing about the row; false means it ran and found
// none.
std::optional<bool> RowWriter::hasRow(TableId table, const QString& name, QString* error) {
    QSqlQuery* q = preparedOnce(
        lookups_[static_cast<std::size_t>(table)],
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(quoted(model::table(table).name), quoted("NAME")), error);
    if (!q)
        return std::nullopt;
    q->addBindValue(name);
    if (!execute(*q, error))
        return std::nullopt;
    const bool found = q->next();
    // Ends the read, so that the kept query holds no open result until its next use.
    q->finish();
    return found;
}

// The outer optional is empty when the query failed, the inner one when the name is free.
// Otherwise the result is the stored name that folds to the same text. `except` leaves out the
// employee being renamed, who would otherwise stand in the way of a change from "ann" to "Ann".
std::optional<std::optional<QString>> RowWriter::employeeNamedAlike(const QString& name, const QString& except,
                                                                     QString* error) {
    QSqlQuery* q = preparedOnce(alike_,
                                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %1 <> ? ORDER BY %1 LIMIT 1")
                                    .arg(quoted("NAME"), quoted(table(TableId::Salary).name),
                                         engine_.foldedNameSql(quoted("NAME"))),
                                error);
    if (!q)
        return std::nullopt;
    q->addBindValue(foldedForFind(name.trimmed()));
    q->addBindValue(except.isNull() ? QStringLiteral("") : except);  // never NULL, which matches nothing
    if (!execute(*q, error))
        return std::nullopt;
    std::optional<QString> found;
    if (q->next())
        found = q->value(0).toString();
    q->finish();
    return found;
}

// An employee's name must be free in its folded form, whereas a detail row looks for its employee
// by plain equality. A failed lookup is returned as a failure, not as a refusal.
WriteResult RowWriter::checkKey(const Record& row, const QString& except) {
    QString error;
    const QString name = row.name();
    if (row.table == TableId::Salary) {
        const auto alike = employeeNamedAlike(name, except, &error);
        if (!alike)
            return failedWrite(error);
        if (!*alike)
            return {};
        return refusedWrite(nameTakenMessage(**alike, name));
    }
    const auto employee = hasRow(TableId::Salary, name, &error);
    if (!employee)
        return failedWrite(error);
    switch (row.table) {
    case TableId::Salary: return {};
    case TableId::Salpers: {
        if (!*employee)
            return refusedWrite(QStringLiteral("There is no employee named %1 for this personal data.").arg(name));
        // An employee has at most one SALPERS row, but any number of history rows, so only this
        // table is checked for an existing one.
        const auto personal = hasRow(TableId::Salpers, name, &error);
        if (!personal)
            return failedWrite(error);
        if (*personal)
            return refusedWrite(QStringLiteral("There is already personal data for %1.").arg(name));
        return {};
    }
    case TableId::Salhist:
        if (!*employee)
            return refusedWrite(QStringLiteral("There is no employee named %1 for this salary history entry.").arg(name));
        return {};
    }
    return {};
}

WriteResult RowWriter::insert(const Record& row, qint64* rowId) {
    if (WriteResult key = checkKey(row); !key.ok())
        return key;
    QString error;
    QSqlQuery* q = preparedOnce(inserts_[static_cast<std::size_t>(row.table)], insertSql(row.table), &error);
    if (!q)
        return failedWrite(error);
    bindFields(*q, row);
    if (!execute(*q, &error))
        return failedWrite(error);
    // Only SALHIST has a generated id; on PostgreSQL, asking elsewhere fails the transaction.
    if (rowId && row.def().manyPerEmployee)
        *rowId = q->lastInsertId().toLongLong();
    return {};
}

// A null `after` means delete. Statements are prepared anew each time because their text depends
// on which values are blank and which fields change.
WriteResult RowWriter::writeMatched(const Record& before, const Record* after) {
    QSqlQuery q(db_);
    QString error;
    const QString sql = after ? updateSql(before, *after) : deleteSql(before);
    if (!prepare(q, sql, &error))
        return failedWrite(error);
    // The SET marks stand before those of the WHERE clause, so the new values must be bound before
    // the old.
    if (after)
        bindChanges(q, before, *after);
    bindMatch(q, before);
    if (!execute(q, &error))
        return failedWrite(error);
    // An update that changes nothing was sent as a SELECT, where a returned row is the match. For
    // the others, 0 rows affected means that the row was changed or deleted since it was read.
    const bool matched = q.isSelect() ? q.next() : q.numRowsAffected() == 1;
    return matched ? WriteResult{} : conflict(before);
}

WriteResult RowWriter::update(const Record& before, const Record& after) {
    const bool renamed = before.name() != after.name();
    if (renamed)
        if (WriteResult key = checkKey(after, before.name()); !key.ok())
            return key;
    if (WriteResult w = writeMatched(before, &after); !w.ok())
        return w;
    // Reached only once the employee's own row has matched, so a conflict leaves the details under
    // the old name.
    if (renamed && before.table == TableId::Salary)
        return moveDetails(before.name(), after.name());
    return {};
}

WriteResult RowWriter::remove(const Record& before) {
    if (WriteResult w = writeMatched(before, nullptr); !w.ok())
        return w;
    // As with a rename, the details follow only after the employee's row was found unchanged.
    if (before.table == TableId::Salary)
        return removeDetails(before.name());
    return {};
}

// Moves whatever rows carry the old name, without comparing their values with any read before. An
// employee without details is no error: the updates then affect no rows. The new name is bound
// first, as SET comes before WHERE.
WriteResult RowWriter::moveDetails(const QString& from, const QString& to) {
    for (TableId detail : {TableId::Salpers, TableId::Salhist}) {
        QSqlQuery q(db_);
        QString error;
        if (!run(q, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quoted(table(detail).name), quoted("NAME")),
                 {to, from}, &error))
            return failedWrite(error);
    }
    return {};
}

// Here too, no rows to delete counts as success, and changes others made to the details do not
// stop the delete.
WriteResult RowWriter::removeDetails(const QString& name) {
    for (TableId detail : {TableId::Salpers, TableId::Salhist}) {
        QSqlQuery q(db_);
        QString error;
        if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table(detail).name), quoted("NAME")),
                 {name}, &error))
            return failedWrite(error);
    }
    return {};
}

}  // namespace salary::model
