#include "staged_results.h"

#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"
#include "staged_rows.h"

#include <QStringList>

#include <algorithm>


namespace salary::model {
namespace {

std::vector<const FieldDef*> fieldsNamed(TableId table, const QStringList& names) {
    std::vector<const FieldDef*> fields;
    for (const QString& n : names)
        fields.push_back(&field(model::table(table), n));
    return fields;
}

constexpr const char* kEmployees = "salary_batch_employees";
// Of the employees' staging table: the version to keep as what the stored results were
// computed from (blank: none, they are not exactly what was computed).
constexpr const char* kBasisColumn = "BASIS";
// The columns before the results in the employees' staging table.
constexpr std::size_t kEmployeeKeyColumns = 3;
constexpr const char* kHistory = "salary_batch_history";

// The connection's own schema of temporary tables: a table there can never be taken
// for one of the store's.
QString temporary(const Engine& engine, const char* table) {
    return engine.temporarySchema() + QLatin1Char('.') + QLatin1String(table);
}

QString employeesTable(const Engine& engine) { return temporary(engine, kEmployees); }
QString historyTable(const Engine& engine) { return temporary(engine, kHistory); }

const FieldDef& nameField() { return field(table(TableId::Salary), QStringLiteral("NAME")); }

QStringList quotedNames(const std::vector<const FieldDef*>& fields) {
    QStringList names;
    for (const FieldDef* f : fields)
        names << quoted(f->name);
    return names;
}

// The key columns, then the results: the order of the staging tables' columns.
QStringList employeeColumnNames(const std::vector<const FieldDef*>& results) {
    return QStringList{quoted("NAME"), quoted(kRowVersionColumn), quoted(kBasisColumn)} +
           quotedNames(results);
}

QStringList historyColumnNames(const std::vector<const FieldDef*>& results) {
    return QStringList{quoted("NAME"), quoted(kRowIdColumn)} + quotedNames(results);
}

}  // namespace

StagedResults::StagedResults(QSqlDatabase db, const Engine& engine, const BatchFields& fields, QString basisKey)
    : db_(std::move(db)),
      engine_(engine),
      basisKey_(std::move(basisKey)),
      salary_(fieldsNamed(TableId::Salary, fields.salaryResults)),
      history_(fieldsNamed(TableId::Salhist, fields.salhistResults)),
      employeeColumns_(kEmployeeKeyColumns + salary_.size()),
      historyColumns_(2 + history_.size()) {}

StagedResults::~StagedResults() {
    if (!created_)
        return;
    QSqlQuery q(db_);
    QString ignored;
    run(q, QStringLiteral("DROP TABLE %1").arg(employeesTable(engine_)), {}, &ignored);
    run(q, QStringLiteral("DROP TABLE %1").arg(historyTable(engine_)), {}, &ignored);
}

bool StagedResults::create(QString* error) {
    auto definitions = [this](const std::vector<const FieldDef*>& results) {
        QStringList columns;
        for (const FieldDef* f : results)
            columns << quoted(f->name) + QLatin1Char(' ') + engine_.columnType(*f);
        return columns;
    };
    const QString name = quoted("NAME") + QLatin1Char(' ') + engine_.columnType(nameField()) + engine_.nameCollation();
    const QStringList employees = QStringList{name + QStringLiteral(" PRIMARY KEY"),
                                              quoted(kRowVersionColumn) + QStringLiteral(" BIGINT NOT NULL"),
                                              quoted(kBasisColumn) + QStringLiteral(" BIGINT")} +
                                  definitions(salary_);
    // Keyed by employee first: rows arrive in NAME order and an employee's rows go
    // together; the write looks the store's rows up by their ids.
    const QStringList history = QStringList{name + QStringLiteral(" NOT NULL"),
                                            quoted(kRowIdColumn) + QStringLiteral(" BIGINT NOT NULL")} +
                                definitions(history_) +
                                QStringList{QStringLiteral("PRIMARY KEY (%1, %2)").arg(quoted("NAME"), quoted(kRowIdColumn))};
    const QString keyed = engine_.keyedTableSuffix();
    QSqlQuery q(db_);
    // Left by a batch of this connection that could not drop them. Only those that are
    // there: PostgreSQL tells of every one that is not, and libpq prints it.
    QStringList sql;
    for (const char* table : {kEmployees, kHistory}) {
        bool exists = false;
        if (!engine_.temporaryTableExists(db_, QLatin1String(table), &exists, error))
            return false;
        if (exists)
            sql << QStringLiteral("DROP TABLE %1").arg(temporary(engine_, table));
    }
    sql << QStringList{
        QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)%3")
            .arg(QLatin1String(kEmployees), employees.join(QStringLiteral(", ")), keyed),
        QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)%3")
            .arg(QLatin1String(kHistory), history.join(QStringLiteral(", ")), keyed),
    };
    for (const QString& s : sql)
        if (!run(q, s, {}, error))
            return false;
    created_ = true;
    return true;
}

namespace {

// Whether a value computed, in the field's own form, is what is stored. Numbers are
// compared as numbers: an engine may give a stored amount back as text.
bool sameAsStored(const QVariant& computed, const QVariant& stored) {
    if (stored.isNull())
        return false;
    bool computedIsNumber = false, storedIsNumber = false;
    const double c = computed.toDouble(&computedIsNumber), s = stored.toDouble(&storedIsNumber);
    return computedIsNumber && storedIsNumber ? c == s : computed == stored;
}

bool anyStored(const QVariantList& stored) {
    return std::any_of(stored.begin(), stored.end(), [](const QVariant& v) { return !v.isNull(); });
}

// The values checked and in the field's own form, a blank where the value is what is
// stored (a blank keeps what is); *differs tells whether any is left. *exact turns
// false where a blank keeps a stored value: what is stored is then not what was computed.
std::optional<QString> changedValues(const std::vector<const FieldDef*>& fields, const QVariantList& values,
                                     const QVariantList& stored, QVariantList* changed, bool* differs, bool* exact) {
    if (static_cast<std::size_t>(values.size()) != fields.size())
        return QStringLiteral("A result has %1 values for %2 fields.").arg(values.size()).arg(fields.size());
    *differs = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QVariant& v = values[static_cast<qsizetype>(i)];
        if (v.isNull()) {
            *changed << QVariant();
            const auto at = static_cast<qsizetype>(i);
            *exact = *exact && (at >= stored.size() || stored[at].isNull());
            continue;
        }
        if (auto why = checkNewValue(*fields[i], v))
            return why;
        const QVariant value = normalized(*fields[i], v);
        const auto at = static_cast<qsizetype>(i);
        const bool same = at < stored.size() && sameAsStored(value, stored[at]);
        *changed << (same ? QVariant() : value);
        *differs = *differs || !same;
    }
    return std::nullopt;
}

}  // namespace

bool StagedResults::add(const EmployeeRows& employee, const EmployeeResults& results, QString* error) {
    const auto refuse = [&](const QString& why) {
        *error = QStringLiteral("%1: %2").arg(employee.name, why);
        return false;
    };
    // Nothing computed, or nothing that differs: still the version is checked.
    QVariantList salary;
    bool differs = false, exact = true;
    if (results.salary.isEmpty()) {
        salary = QVariantList(static_cast<qsizetype>(salary_.size()));
        exact = !anyStored(employee.storedSalaryResults);
    } else if (auto why = changedValues(salary_, results.salary, employee.storedSalaryResults, &salary, &differs, &exact)) {
        return refuse(*why);
    }
    std::vector<QVariantList> history(historyColumns_.size());
    for (std::size_t i = 0; i < employee.historyRowIds.size(); ++i) {
        const QVariantList stored =
            i < employee.storedHistoryResults.size() ? employee.storedHistoryResults[i] : QVariantList();
        if (i >= results.history.size() || results.history[i].isEmpty()) {
            exact = exact && !anyStored(stored);
            continue;
        }
        QVariantList values;
        if (auto why = changedValues(history_, results.history[i], stored, &values, &differs, &exact))
            return refuse(*why);
        if (!differs)
            continue;
        history[0] << employee.name;
        history[1] << employee.historyRowIds[i];
        for (qsizetype c = 0; c < values.size(); ++c)
            history[static_cast<std::size_t>(c) + 2] << values[c];
    }
    employeeColumns_[0] << employee.name;
    employeeColumns_[1] << employee.version;
    employeeColumns_[2] << (exact && !basisKey_.isEmpty() ? QVariant(employee.version) : QVariant());
    for (qsizetype c = 0; c < salary.size(); ++c)
        employeeColumns_[static_cast<std::size_t>(c) + kEmployeeKeyColumns] << salary[c];
    for (std::size_t c = 0; c < history.size(); ++c)
        historyColumns_[c] << history[c];
    return true;
}

bool StagedResults::send(bool insideTransaction, QString* error) {
    const std::vector<StagedRows> tables{
        {employeesTable(engine_), employeeColumnNames(salary_), static_cast<int>(kEmployeeKeyColumns), salary_,
         &employeeColumns_},
        {historyTable(engine_), historyColumnNames(history_), 2, history_, &historyColumns_},
    };
    const bool sent = engine_.sendStagedRows(db_, tables, insideTransaction, error);
    for (QVariantList& c : employeeColumns_)
        c.clear();
    for (QVariantList& c : historyColumns_)
        c.clear();
    return sent;
}

bool StagedResults::remove(const QString& name, QString* error) {
    QSqlQuery q(db_);
    for (const QString& table : {employeesTable(engine_), historyTable(engine_)})
        if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, quoted("NAME")), {name}, error))
            return false;
    return true;
}

namespace {

// A staged value that is not blank and is not what is stored.
QString differs(const std::vector<const FieldDef*>& fields, const QString& stored, const QString& staged) {
    QStringList any;
    for (const FieldDef* f : fields) {
        const QString c = quoted(f->name);
        any << QStringLiteral("(%1.%2 IS NOT NULL AND (%3.%2 IS NULL OR %3.%2 <> %1.%2))").arg(staged, c, stored);
    }
    return any.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace

QString StagedResults::salaryDiffers(const QString& stored, const QString& staged) const {
    return differs(salary_, stored, staged);
}

QString StagedResults::historyDiffers(const QString& stored, const QString& staged) const {
    return differs(history_, stored, staged);
}

bool StagedResults::lockThoseToStore(QString* error) {
    return engine_.lockRowsToStore(db_, employeesTable(engine_), historyTable(engine_),
                                   salaryDiffers(QStringLiteral("s"), QStringLiteral("r")),
                                   historyDiffers(QStringLiteral("h"), QStringLiteral("rh")), error);
}

bool StagedResults::staleNames(QStringList* names, QString* error) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QString name = quoted("NAME"), version = quoted(kRowVersionColumn);
    if (!run(q,
             QStringLiteral("SELECT r.%1 FROM %2 r LEFT JOIN %3 s ON s.%1 = r.%1 WHERE s.%1 IS NULL OR s.%4 <> r.%4 "
                                "ORDER BY r.%1")
                 .arg(name, employeesTable(engine_), quoted("SALARY"), version),
             {}, error))
        return false;
    names->clear();
    while (q.next())
        *names << q.value(0).toString();
    return true;
}

bool StagedResults::currentSinceChanged(QStringList* names, QString* error) {
    names->clear();
    if (basisKey_.isEmpty())
        return true;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QString distinct = engine_.distinctFromSql();
    if (!run(q,
             QStringLiteral("SELECT s.%1 FROM %2 s WHERE s.%3 = ? AND s.%4 %5 s.%6 AND NOT EXISTS "
                            "(SELECT 1 FROM %7 r WHERE r.%1 = s.%1) ORDER BY s.%1")
                 .arg(quoted("NAME"), quoted("SALARY"), quoted(kResultsForColumn), quoted(kResultsVersionColumn),
                      distinct, quoted(kRowVersionColumn), employeesTable(engine_)),
             {basisKey_}, error))
        return false;
    while (q.next())
        *names << q.value(0).toString();
    return true;
}

bool StagedResults::store(qint64* changed, QString* error) {
    const QString salary = quoted("SALARY"), salhist = quoted("SALHIST");
    // What the stored results were computed from, for an employee the batch computed:
    // the version staged, or nothing.
    const QString basis = QStringLiteral("%1 = r.%2, %3 = CASE WHEN r.%2 IS NULL THEN NULL ELSE CAST(? AS TEXT) END")
                              .arg(quoted(kResultsVersionColumn), quoted(kBasisColumn), quoted(kResultsForColumn));
    auto update = [this](const char* target, const QString& staged, const std::vector<const FieldDef*>& fields,
                         const QString& more, const QString& match, const QString& differ) {
        QStringList sets;
        for (const FieldDef* f : fields)
            sets << QStringLiteral("%1 = COALESCE(r.%1, %2.%1)").arg(quoted(f->name), quoted(target));
        if (!more.isEmpty())
            sets << more;
        return QStringLiteral("UPDATE %1 SET %2 FROM %3 r WHERE %4 AND %5")
            .arg(quoted(target), sets.join(QStringLiteral(", ")), staged, match, differ);
    };
    QSqlQuery q(db_);
    *changed = 0;
    const auto counted = [&](const QString& sql, const QVariantList& values) {
        if (!run(q, sql, values, error))
            return false;
        *changed += std::max(0, q.numRowsAffected());
        q.finish();
        return true;
    };
    const QString sameVersion =
        QStringLiteral("%1.%2 = r.%2 AND %1.%3 = r.%3").arg(salary, quoted("NAME"), quoted(kRowVersionColumn));
    const QString distinct = engine_.distinctFromSql();
    // Only where the results stored are the same: the results' own write keeps the basis too.
    const QString basisDiffers =
        QStringLiteral("(%1.%2 %3 r.%4 OR %1.%5 %3 CASE WHEN r.%4 IS NULL THEN NULL ELSE CAST(? AS TEXT) END)")
            .arg(salary, quoted(kResultsVersionColumn), distinct, quoted(kBasisColumn), quoted(kResultsForColumn));
    const QVariant key = basisKey_.isEmpty() ? QVariant() : QVariant(basisKey_);
    const QString basisOnly = QStringLiteral("UPDATE %1 SET %2 FROM %3 r WHERE %4 AND %5")
                                  .arg(salary, basis, employeesTable(engine_), sameVersion, basisDiffers);
    const bool stored =
        (salary_.empty() || counted(update("SALARY", employeesTable(engine_), salary_, basis, sameVersion,
                                           salaryDiffers(salary, QStringLiteral("r"))),
                                    {key})) &&
        (history_.empty() ||
         counted(update("SALHIST", historyTable(engine_), history_, {},
                        QStringLiteral("%1.%2 = r.%2").arg(salhist, quoted(kRowIdColumn)),
                        historyDiffers(salhist, QStringLiteral("r"))),
                 {}));
    // Not counted among the rows changed: no value a user sees changes.
    return stored && run(q, basisOnly, {key, key}, error);
}

}  // namespace salary::model
