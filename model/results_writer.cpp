#include "store.h"

#include "change_log.h"
#include "employee_pages.h"
#include "sql_names.h"
#include "sql_query.h"
#include "write_results.h"

#include <QStringList>

#include <algorithm>

namespace salary::model {
namespace {

// Big enough that the two reads of a page cost little per employee, small enough
// that a page stays small in memory.
constexpr int kPageSize = 500;

// One UPDATE of a table's result columns, prepared once and run for every row. A
// blank value keeps what is stored (COALESCE).
class ResultUpdate {
public:
    ResultUpdate(QSqlDatabase db, TableId table, const QStringList& columns) : table_(table), query_(db) {
        for (const QString& c : columns)
            fields_.push_back(&field(model::table(table), c));
    }

    // Writes a row only where a value differs, so that the count is of rows changed.
    bool prepare(SqlDialect dialect, QString* error) {
        if (fields_.empty())
            return true;  // nothing to write, and no statement to make of it
        QStringList sets, differs;
        const QString distinct = dialect == SqlDialect::Sqlite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
        for (const FieldDef* f : fields_) {
            sets << QStringLiteral("%1 = COALESCE(?, %1)").arg(quoted(f->name));
            differs << QStringLiteral("%1 %2 COALESCE(?, %1)").arg(quoted(f->name), distinct);
        }
        const QString key = quoted(table_ == TableId::Salhist ? kRowIdColumn : "NAME");
        return model::prepare(query_,
                              QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND (%4)")
                                  .arg(quoted(table(table_).name), sets.join(QStringLiteral(", ")), key,
                                       differs.join(QStringLiteral(" OR "))),
                              error);
    }

    qint64 changed() const { return changed_; }

    bool write(const QVariant& key, const QVariantList& values, QString* error) {
        if (values.isEmpty())
            return true;
        if (static_cast<std::size_t>(values.size()) != fields_.size()) {
            *error = QStringLiteral("A result has %1 values for %2 fields.").arg(values.size()).arg(fields_.size());
            return false;
        }
        if (std::all_of(values.begin(), values.end(), [](const QVariant& v) { return v.isNull(); }))
            return true;
        for (qsizetype i = 0; i < values.size(); ++i)
            if (auto why = checkValue(*fields_[static_cast<std::size_t>(i)], values[i])) {
                *error = *why;
                return false;
            }
        QVariantList stored;
        for (qsizetype i = 0; i < values.size(); ++i)
            stored << normalized(*fields_[static_cast<std::size_t>(i)], values[i]);
        for (const QVariant& v : stored)
            query_.addBindValue(v);
        query_.addBindValue(key);
        for (const QVariant& v : stored)
            query_.addBindValue(v);
        if (!execute(query_, error))
            return false;
        changed_ += query_.numRowsAffected();
        return true;
    }

private:
    TableId table_;
    QSqlQuery query_;
    std::vector<const FieldDef*> fields_;
    qint64 changed_ = 0;
};

std::optional<QString> unknownField(TableId table, const QStringList& names) {
    for (const QString& n : names)
        if (!fieldIndex(model::table(table), n))
            return QStringLiteral("%1 has no field %2.").arg(QLatin1String(model::table(table).name), n);
    return std::nullopt;
}

std::optional<QString> unknownField(const BatchFields& f) {
    for (const auto& [table, names] : {std::pair{TableId::Salary, &f.salary}, std::pair{TableId::Salpers, &f.salpers},
                                       std::pair{TableId::Salhist, &f.salhist}, std::pair{TableId::Salary, &f.salaryResults},
                                       std::pair{TableId::Salhist, &f.salhistResults}})
        if (auto why = unknownField(table, *names))
            return why;
    for (const QString& n : f.salaryResults)
        if (n.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("A batch does not write NAME.");
    return std::nullopt;
}

}  // namespace

// No row is checked against the values it was read with, as the form's writes are:
// the reads and the writes share one write transaction, so no other program can
// change a row in between. SQLite holds the write lock from the start; PostgreSQL
// reads one snapshot and fails the batch when another program changed a row it writes.
WriteResult Store::applyResults(const BatchFields& fields, const ComputeResults& compute, const QString& what) {
    if (auto why = unknownField(fields))
        return refusedWrite(*why);
    QSqlDatabase db = database();
    const SqlDialect dialect = isPostgres() ? SqlDialect::Postgres : SqlDialect::Sqlite;
    LoggedWrite tx(db, dialect, changeContext(true));
    QString error;
    if (!tx.begin(&error, true))
        return failedWrite(error);
    ResultUpdate salary(db, TableId::Salary, fields.salaryResults);
    ResultUpdate history(db, TableId::Salhist, fields.salhistResults);
    if (!salary.prepare(dialect, &error) || !history.prepare(dialect, &error))
        return failedWrite(error);
    EmployeePages pages(db, fields, kPageSize);
    std::vector<EmployeeRows> page;
    for (;;) {
        if (!pages.next(&page, &error))
            return failedWrite(error);
        if (page.empty())
            break;
        for (const EmployeeRows& employee : page) {
            const EmployeeResults results = compute(employee);
            if (!salary.write(employee.name, results.salary, &error))
                return failedWrite(error);
            for (std::size_t i = 0; i < results.history.size() && i < employee.historyRowIds.size(); ++i)
                if (!history.write(employee.historyRowIds[i], results.history[i], &error))
                    return failedWrite(error);
        }
    }
    const QString counts = rowCounts(0, salary.changed() + history.changed(), 0);
    if (!tx.summary(what.isEmpty() ? counts : what + QStringLiteral("; ") + counts, &error) || !tx.commit(&error))
        return failedWrite(error);
    return {};
}

}  // namespace salary::model
