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

// Times an employee is read again when its inputs keep changing under the batch.
constexpr int kAttempts = 5;

// One UPDATE of a table's result columns, prepared once and run for every row. A
// blank value keeps what is stored (COALESCE), and a row is written only where a
// value differs, so that the change log counts the rows changed. SALARY's is made
// only where the employee's version is still the one read, and says whether it was.
class ResultUpdate {
public:
    ResultUpdate(QSqlDatabase db, SqlDialect dialect, TableId table, const QStringList& columns)
        : table_(table), dialect_(dialect), update_(db), check_(db) {
        for (const QString& c : columns)
            fields_.push_back(&field(model::table(table), c));
    }

    bool prepare(QString* error) {
        const bool versioned = table_ == TableId::Salary;
        const QString name = quoted(table(table_).name);
        const QString where = versioned ? QStringLiteral("%1 = ? AND %2 = ?").arg(quoted("NAME"), quoted(kRowVersionColumn))
                                        : QStringLiteral("%1 = ?").arg(quoted(kRowIdColumn));
        // The version is checked, and the row locked against a change until the batch
        // ends, also where nothing is written.
        if (versioned && !model::prepare(check_,
                                         QStringLiteral("SELECT 1 FROM %1 WHERE %2%3")
                                             .arg(name, where,
                                                  dialect_ == SqlDialect::Postgres ? QStringLiteral(" FOR UPDATE")
                                                                                   : QString()),
                                         error))
            return false;
        if (fields_.empty())
            return true;
        QStringList sets, differs;
        const QString distinct =
            dialect_ == SqlDialect::Sqlite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
        for (const FieldDef* f : fields_) {
            sets << QStringLiteral("%1 = COALESCE(?, %1)").arg(quoted(f->name));
            differs << QStringLiteral("%1 %2 COALESCE(?, %1)").arg(quoted(f->name), distinct);
        }
        return model::prepare(update_,
                              QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND (%4)")
                                  .arg(name, sets.join(QStringLiteral(", ")), where, differs.join(QStringLiteral(" OR "))),
                              error);
    }

    qint64 changed() const { return changed_; }

    // False with *error set when the write fails; *matched false, and nothing
    // written, when the row is no longer the one read.
    bool write(const QVariantList& key, const QVariantList& values, bool* matched, QString* error) {
        *matched = true;
        const bool versioned = table_ == TableId::Salary;
        const bool writes = !values.isEmpty() && !fields_.empty() &&
                            !std::all_of(values.begin(), values.end(), [](const QVariant& v) { return v.isNull(); });
        if (writes) {
            if (static_cast<std::size_t>(values.size()) != fields_.size()) {
                *error = QStringLiteral("A result has %1 values for %2 fields.").arg(values.size()).arg(fields_.size());
                return false;
            }
            QVariantList stored;
            for (qsizetype i = 0; i < values.size(); ++i) {
                const FieldDef& f = *fields_[static_cast<std::size_t>(i)];
                if (auto why = checkNewValue(f, values[i])) {
                    *error = *why;
                    return false;
                }
                stored << normalized(f, values[i]);
            }
            for (const QVariant& v : stored)
                update_.addBindValue(v);
            for (const QVariant& k : key)
                update_.addBindValue(k);
            for (const QVariant& v : stored)
                update_.addBindValue(v);
            if (!execute(update_, error))
                return false;
            const int affected = update_.numRowsAffected();
            update_.finish();
            changed_ += affected;
            if (affected == 1 || !versioned)
                return true;
        }
        if (!versioned)
            return true;
        // Nothing written: whether because nothing differs or the version moved on.
        for (const QVariant& k : key)
            check_.addBindValue(k);
        if (!execute(check_, error))
            return false;
        *matched = check_.next();
        check_.finish();
        return true;
    }

private:
    TableId table_;
    SqlDialect dialect_;
    QSqlQuery update_;
    QSqlQuery check_;
    std::vector<const FieldDef*> fields_;
    qint64 changed_ = 0;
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
// The others are read again, in the transaction, and computed anew. The change log
// gets one summary entry for the whole batch.
WriteResult Store::applyResults(const BatchFields& fields, const ComputeResults& compute, const QString& what) {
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

    LoggedWrite tx(db, dialect, changeContext(true));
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
    const QString counts = rowCounts(0, salary.changed() + history.changed(), 0);
    if (!tx.summary(what.isEmpty() ? counts : what + QStringLiteral("; ") + counts, &error) || !tx.commit(&error))
        return failedWrite(error);
    return {};
}

}  // namespace salary::model
