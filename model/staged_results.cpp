#include "staged_results.h"

#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"
#include "staged_rows.h"

#include <QStringList>

#include <algorithm>


namespace salary::model {
namespace {

// The pointers lead into the table definition and are kept as long as the StagedResults, so the
// definition must outlive it. The order of names becomes the order of the result columns, and the
// values given to add() must follow it.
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
    // This order is relied on elsewhere: add() fills the columns by index, sendPostgres() lists
    // the types beside them, and kEmployeeKeyColumns counts the three before the results.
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
      history_(fieldsNamed(TableId::Salhist, fields.salhistResults)) {
    using Keys = std::vector<std::vector<std::optional<qint64>>>;
    using Values = std::vector<std::vector<std::optional<double>>>;
    employees_ = {employeesTable(engine_), employeeColumnNames(salary_), {}, Keys(kEmployeeKeyColumns - 1),
                  Values(salary_.size())};
    historyRows_ = {historyTable(engine_), historyColumnNames(history_), {}, Keys(1), Values(history_.size())};
}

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
    // Without a key: the write reads it once, looking each of the store's rows up by its
    // row id, and a key would cost the filling more than the few look-ups by name save.
    const QStringList history = QStringList{name + QStringLiteral(" NOT NULL"),
                                            quoted(kRowIdColumn) + QStringLiteral(" BIGINT NOT NULL")} +
                                definitions(history_);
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
        QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(QLatin1String(kHistory), history.join(QStringLiteral(", "))),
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
bool sameAsStored(double computed, const QVariant& stored) {
    if (stored.isNull())
        return false;
    bool storedIsNumber = false;
    const double s = stored.toDouble(&storedIsNumber);
    return storedIsNumber && computed == s;
}

bool anyStored(const QVariantList& stored) {
    return std::any_of(stored.begin(), stored.end(), [](const QVariant& v) { return !v.isNull(); });
}

// The values checked and in the field's own form (every result is a number), a blank
// where the value is what is stored (a blank keeps what is); *differs tells whether
// any is left. *exact turns false where a blank keeps a stored value: what is stored
// is then not what was computed.
std::optional<QString> changedValues(const std::vector<const FieldDef*>& fields, const QVariantList& values,
                                     const QVariantList& stored, std::vector<std::optional<double>>* changed,
                                     bool* differs, bool* exact) {
    if (static_cast<std::size_t>(values.size()) != fields.size())
        return QStringLiteral("A result has %1 values for %2 fields.").arg(values.size()).arg(fields.size());
    changed->assign(fields.size(), std::nullopt);
    *differs = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto at = static_cast<qsizetype>(i);
        const QVariant& v = values[at];
        if (v.isNull()) {
            *exact = *exact && (at >= stored.size() || stored[at].isNull());
            continue;
        }
        if (auto why = checkNewValue(*fields[i], v))
            return why;
        const double value = normalized(*fields[i], v).toDouble();
        const bool same = at < stored.size() && sameAsStored(value, stored[at]);
        if (!same)
            (*changed)[i] = value;
        *differs = *differs || !same;
    }
    return std::nullopt;
}

void append(std::vector<std::vector<std::optional<double>>>* columns, const std::vector<std::optional<double>>& row) {
    for (std::size_t c = 0; c < row.size(); ++c)
        (*columns)[c].push_back(row[c]);
}

}  // namespace

bool StagedResults::add(const EmployeeRows& employee, const EmployeeResults& results, QString* error) {
    const auto refuse = [&](const QString& why) {
        *error = QStringLiteral("%1: %2").arg(employee.name, why);
        return false;
    };
    // Nothing computed, or nothing that differs: still the version is checked.
    bool differs = false, exact = true;
    if (results.salary.isEmpty()) {
        values_.assign(salary_.size(), std::nullopt);
        exact = !anyStored(employee.storedSalaryResults);
    } else if (auto why = changedValues(salary_, results.salary, employee.storedSalaryResults, &values_, &differs,
                                        &exact)) {
        return refuse(*why);
    }
    const std::size_t historyBefore = historyRows_.size();
    const QByteArray name = employee.name.toUtf8();
    for (std::size_t i = 0; i < employee.historyRowIds.size(); ++i) {
        static const QVariantList none;
        const QVariantList& stored = i < employee.storedHistoryResults.size() ? employee.storedHistoryResults[i] : none;
        if (i >= results.history.size() || results.history[i].isEmpty()) {
            exact = exact && !anyStored(stored);
            continue;
        }
        if (auto why = changedValues(history_, results.history[i], stored, &rowValues_, &differs, &exact)) {
            // Nothing of a refused employee is kept.
            historyRows_.names.resize(historyBefore);
            historyRows_.keys[0].resize(historyBefore);
            for (auto& column : historyRows_.values)
                column.resize(historyBefore);
            return refuse(*why);
        }
        if (!differs)
            continue;
        historyRows_.names.push_back(name);
        historyRows_.keys[0].push_back(employee.historyRowIds[i]);
        append(&historyRows_.values, rowValues_);
    }
    employees_.names.push_back(name);
    employees_.keys[0].push_back(employee.version);
    employees_.keys[1].push_back(exact && !basisKey_.isEmpty() ? std::optional(employee.version) : std::nullopt);
    append(&employees_.values, values_);
    return true;
}

bool StagedResults::send(bool insideTransaction, QString* error) {
    const bool sent = engine_.sendStagedRows(db_, {&employees_, &historyRows_}, insideTransaction, error);
    employees_.clear();
    historyRows_.clear();
    return sent;
}

bool StagedResults::remove(const QStringList& names, QString* error) {
    QSqlQuery q(db_);
    for (const QString& name : names)
        if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(employeesTable(engine_), quoted("NAME")), {name},
                 error))
            return false;
    // The history's staging has no key: one pass over it for many names.
    constexpr qsizetype kNamesAtOnce = 500;
    for (qsizetype first = 0; first < names.size(); first += kNamesAtOnce) {
        const QStringList some = names.mid(first, kNamesAtOnce);
        const QString marks = QStringList(some.size(), QStringLiteral("?")).join(QLatin1Char(','));
        if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(historyTable(engine_), quoted("NAME"), marks),
                 QVariantList(some.begin(), some.end()), error))
            return false;
    }
    return true;
}

namespace {

// A staged value that is not blank and is not what is stored.
QString differs(const std::vector<const FieldDef*>& fields, const QString& stored, const QString& staged) {
    // A stored blank is tested for by itself because <> with a blank is not true, and the change
    // would be missed. stored and staged go into the text as they are, so pass an alias or a
    // quoted table name. Without fields, 1 = 0 keeps the condition valid and false.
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

bool StagedResults::storeByEngine(const QString& what, QString* error) {
    return engine_.storeStagedResults(db_, {QLatin1String(kEmployees), QLatin1String(kHistory)}, basisKey_, what,
                                      error);
}

}  // namespace salary::model
