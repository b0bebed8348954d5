#include "store.h"

#include "employee_pages.h"
#include "sql_names.h"
#include "sql_query.h"
#include "write_results.h"
#include "write_transaction.h"

#include <QStringList>

#include <algorithm>

namespace salary::model {
namespace {

// Big enough that the two reads of a page cost little per employee, small enough
// that a page stays small in memory.
constexpr int kPageSize = 500;

// Times an employee is read again when its inputs keep changing under the batch.
constexpr int kAttempts = 5;

// One UPDATE of a table's result columns, prepared once and run for every row. A
// blank value keeps what is stored (COALESCE). SALARY's is made only where the
// employee's version is still the one read, and says whether it was.
class ResultUpdate {
public:
    ResultUpdate(QSqlDatabase db, SqlDialect dialect, TableId table, const QStringList& columns)
        : table_(table), dialect_(dialect), query_(db) {
        for (const QString& c : columns)
            fields_.push_back(&field(model::table(table), c));
    }

    bool prepare(QString* error) {
        const bool versioned = table_ == TableId::Salary;
        const QString where = versioned ? QStringLiteral("%1 = ? AND %2 = ?").arg(quoted("NAME"), quoted(kRowVersionColumn))
                                        : QStringLiteral("%1 = ?").arg(quoted(kRowIdColumn));
        QStringList sets;
        for (const FieldDef* f : fields_)
            sets << QStringLiteral("%1 = COALESCE(?, %1)").arg(quoted(f->name));
        // No result of its own to write: the version is still checked, and the row
        // locked against a change until the batch ends.
        const QString sql =
            sets.isEmpty() ? QStringLiteral("SELECT 1 FROM %1 WHERE %2%3")
                                 .arg(quoted(table(table_).name), where,
                                      dialect_ == SqlDialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString())
                           : QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                 .arg(quoted(table(table_).name), sets.join(QStringLiteral(", ")), where);
        return model::prepare(query_, sql, error);
    }

    // False with *error set when the write fails; *matched false, and nothing
    // written, when the row is no longer the one read.
    bool write(const QVariantList& key, const QVariantList& values, bool* matched, QString* error) {
        *matched = true;
        const bool versioned = table_ == TableId::Salary;
        if (values.isEmpty() && !versioned)
            return true;
        // Nothing computed: still the version is checked, and what is stored kept.
        const QVariantList given = values.isEmpty() ? QVariantList(static_cast<qsizetype>(fields_.size())) : values;
        if (static_cast<std::size_t>(given.size()) != fields_.size()) {
            *error = QStringLiteral("A result has %1 values for %2 fields.").arg(given.size()).arg(fields_.size());
            return false;
        }
        if (!versioned && std::all_of(given.begin(), given.end(), [](const QVariant& v) { return v.isNull(); }))
            return true;
        for (qsizetype i = 0; i < given.size(); ++i)
            if (auto why = checkNewValue(*fields_[static_cast<std::size_t>(i)], given[i])) {
                *error = *why;
                return false;
            }
        for (qsizetype i = 0; i < given.size(); ++i)
            query_.addBindValue(normalized(*fields_[static_cast<std::size_t>(i)], given[i]));
        for (const QVariant& k : key)
            query_.addBindValue(k);
        if (!execute(query_, error))
            return false;
        *matched = query_.isSelect() ? query_.next() : query_.numRowsAffected() == 1;
        query_.finish();
        return true;
    }

private:
    TableId table_;
    SqlDialect dialect_;
    QSqlQuery query_;
    std::vector<const FieldDef*> fields_;
};

// What the batch computed for one employee, from the inputs of that version.
struct Computed {
    QString name;
    qint64 version = 0;
    EmployeeResults results;
    std::vector<qint64> historyRowIds;
};

Computed computeFor(const EmployeeRows& employee, const Store::ComputeResults& compute) {
    return {employee.name, employee.version, compute(employee), employee.historyRowIds};
}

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

// Read and computed first, with no write lock held, then written in one write
// transaction, each employee only where its version is still the one computed from.
// The others are read again, in the transaction, and computed anew.
WriteResult Store::applyResults(const BatchFields& fields, const ComputeResults& compute) {
    if (auto why = unknownField(fields))
        return refusedWrite(*why);
    QSqlDatabase db = database();
    const SqlDialect dialect = isPostgres() ? SqlDialect::Postgres : SqlDialect::Sqlite;
    QString error;
    EmployeePages pages(db, fields, kPageSize);
    std::vector<Computed> computed;
    std::vector<EmployeeRows> page;
    for (;;) {
        if (!pages.next(&page, &error))
            return failedWrite(error);
        if (page.empty())
            break;
        for (const EmployeeRows& employee : page)
            computed.push_back(computeFor(employee, compute));
    }

    WriteTransaction tx(db, dialect);
    if (!tx.begin(&error))
        return failedWrite(error);
    ResultUpdate salary(db, dialect, TableId::Salary, fields.salaryResults);
    ResultUpdate history(db, dialect, TableId::Salhist, fields.salhistResults);
    if (!salary.prepare(&error) || !history.prepare(&error))
        return failedWrite(error);
    for (Computed& c : computed) {
        bool stored = false;
        for (int attempt = 0; !stored; ++attempt) {
            if (attempt == kAttempts)
                return failedWrite(QStringLiteral("The record of %1 kept changing while the results were computed.")
                                       .arg(c.name));
            bool matched = false;
            // The employee's name tells which results did not fit.
            if (!salary.write({c.name, c.version}, c.results.salary, &matched, &error))
                return failedWrite(QStringLiteral("%1: %2").arg(c.name, error));
            if (!matched) {
                std::optional<EmployeeRows> again;
                if (!pages.named(c.name, &again, &error))
                    return failedWrite(error);
                if (!again)
                    break;  // deleted meanwhile: nothing to store
                c = computeFor(*again, compute);
                continue;
            }
            for (std::size_t i = 0; i < c.results.history.size() && i < c.historyRowIds.size(); ++i)
                if (!history.write({c.historyRowIds[i]}, c.results.history[i], &matched, &error))
                    return failedWrite(QStringLiteral("%1: %2").arg(c.name, error));
            stored = true;
        }
    }
    if (!tx.commit(&error))
        return failedWrite(error);
    return {};
}

}  // namespace salary::model
