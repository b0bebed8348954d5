#include "employee_pages.h"

#include "sql_names.h"
#include "sql_query.h"

#include <QHash>

#include <algorithm>

namespace salary::model {
namespace {

// The history query's columns: NAME, the row id, then the fields asked for.
constexpr int kHistoryRowId = 1;
constexpr int kHistoryFields = 2;

std::vector<const FieldDef*> fieldsNamed(TableId table, const QStringList& names) {
    std::vector<const FieldDef*> fields;
    for (const QString& n : names)
        fields.push_back(&field(model::table(table), n));
    return fields;
}

QStringList columns(const QString& alias, const std::vector<const FieldDef*>& fields) {
    QStringList names;
    for (const FieldDef* f : fields)
        names << alias + QLatin1Char('.') + quoted(f->name);
    return names;
}

// The values of fields, read from the columns that start at `from`.
QVariantList valuesOf(const QSqlQuery& q, int from, const std::vector<const FieldDef*>& fields) {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int column = from + static_cast<int>(i);
        values << (q.isNull(column) ? QVariant() : normalized(*fields[i], q.value(column)));
    }
    return values;
}

}  // namespace

EmployeePages::EmployeePages(QSqlDatabase db, const BatchFields& fields, int pageSize, QString basisKey)
    : pageSize_(pageSize),
      basisKey_(std::move(basisKey)),
      salary_(fieldsNamed(TableId::Salary, fields.salary)),
      personal_(fieldsNamed(TableId::Salpers, fields.salpers)),
      history_(fieldsNamed(TableId::Salhist, fields.salhist)),
      salaryResults_(fieldsNamed(TableId::Salary, fields.salaryResults)),
      historyResults_(fieldsNamed(TableId::Salhist, fields.salhistResults)),
      first_(db),
      after_(db),
      named_(db),
      historyQuery_(db) {}

bool EmployeePages::prepare(QString* error) {
    const QString name = quoted("NAME");
    // An employee without a SALPERS row reads as one whose personal fields are blank.
    // A page after the first bounds both sides of the join: PostgreSQL merges the two
    // keys' orders, and would otherwise read SALPERS from its start for every page.
    const auto employees = [&](const QString& personalFrom) {
        return QStringLiteral("SELECT %1 FROM %2 s LEFT JOIN %3 p ON p.%4 = s.%4%5 ")
            .arg((QStringList{QStringLiteral("s.") + name, QStringLiteral("s.") + quoted(kRowVersionColumn)} +
                  columns(QStringLiteral("s"), salary_) +
                  columns(QStringLiteral("p"), personal_) + columns(QStringLiteral("s"), salaryResults_) +
                  QStringList{QStringLiteral("s.") + quoted(kResultsVersionColumn),
                              QStringLiteral("s.") + quoted(kResultsForColumn)})
                     .join(QStringLiteral(", ")),
                 quoted("SALARY"), quoted("SALPERS"), name, personalFrom);
    };
    // In index order, without a sort: rows without a date are moved behind the dated
    // ones as they are read. The date is read once, as a field when the batch asks for it.
    const auto date = std::find_if(history_.begin(), history_.end(), [](const FieldDef* f) {
        return QLatin1String(f->name) == QLatin1String("Date_History");
    });
    dateColumn_ = kHistoryFields + static_cast<int>(date - history_.begin());
    QStringList historyColumns = QStringList{QStringLiteral("h.") + name, QStringLiteral("h.") + quoted(kRowIdColumn)} +
                                 columns(QStringLiteral("h"), history_);
    if (date == history_.end())
        historyColumns << QStringLiteral("h.") + quoted("Date_History");
    resultsColumn_ = static_cast<int>(historyColumns.size());
    historyColumns << columns(QStringLiteral("h"), historyResults_);
    const QString history =
        QStringLiteral("SELECT %1 FROM %2 h WHERE h.%3 >= ? AND h.%3 <= ? ORDER BY h.%3, h.%4, h.%5")
            .arg(historyColumns.join(QStringLiteral(", ")), quoted("SALHIST"), name, quoted("Date_History"),
                 quoted(kRowIdColumn));
    for (QSqlQuery* q : {&first_, &after_, &named_, &historyQuery_})
        q->setForwardOnly(true);
    prepared_ = model::prepare(first_, employees({}) + QStringLiteral("ORDER BY s.%1 LIMIT ?").arg(name), error) &&
                model::prepare(after_,
                               employees(QStringLiteral(" AND p.%1 > ?").arg(name)) +
                                   QStringLiteral("WHERE s.%1 > ? ORDER BY s.%1 LIMIT ?").arg(name),
                               error) &&
                model::prepare(named_, employees({}) + QStringLiteral("WHERE s.%1 = ?").arg(name), error) &&
                model::prepare(historyQuery_, history, error);
    return prepared_;
}

bool EmployeePages::next(std::vector<EmployeeRows>* page, QString* error) {
    page->clear();
    if (!prepared_ && !prepare(error))
        return false;
    QSqlQuery& q = lastName_ ? after_ : first_;
    if (lastName_) {
        q.addBindValue(*lastName_);
        q.addBindValue(*lastName_);
    }
    q.addBindValue(pageSize_);
    if (!readEmployees(q, page, error))
        return false;
    if (page->empty())
        return true;
    lastName_ = page->back().name;
    return readHistory(page, error);
}

bool EmployeePages::named(const QString& name, std::optional<EmployeeRows>* employee, QString* error) {
    employee->reset();
    if (!prepared_ && !prepare(error))
        return false;
    std::vector<EmployeeRows> one;
    named_.addBindValue(name);
    if (!readEmployees(named_, &one, error) || (!one.empty() && !readHistory(&one, error)))
        return false;
    if (!one.empty())
        *employee = std::move(one.front());
    return true;
}

// The employees' columns: NAME, the version, the SALARY fields, the SALPERS fields,
// the stored SALARY results, what they were computed from.
bool EmployeePages::readEmployees(QSqlQuery& q, std::vector<EmployeeRows>* page, QString* error) {
    if (!execute(q, error))
        return false;
    constexpr int kSalaryFrom = 2;
    const int personalFrom = kSalaryFrom + static_cast<int>(salary_.size());
    const int resultsFrom = personalFrom + static_cast<int>(personal_.size());
    const int basisFrom = resultsFrom + static_cast<int>(salaryResults_.size());
    while (q.next()) {
        const qint64 version = q.value(1).toLongLong();
        const bool current = !basisKey_.isEmpty() && !q.isNull(basisFrom) && q.value(basisFrom).toLongLong() == version &&
                             q.value(basisFrom + 1).toString() == basisKey_;
        page->push_back({q.value(0).toString(), version, valuesOf(q, kSalaryFrom, salary_),
                         valuesOf(q, personalFrom, personal_), {}, {}, valuesOf(q, resultsFrom, salaryResults_), {},
                         current});
    }
    q.finish();
    return true;
}

// The history rows of the page's names, handed to their employees by NAME.
bool EmployeePages::readHistory(std::vector<EmployeeRows>* page, QString* error) {
    QSqlQuery& q = historyQuery_;
    q.addBindValue(page->front().name);
    q.addBindValue(page->back().name);
    if (!execute(q, error))
        return false;
    QHash<QString, EmployeeRows*> byName;
    byName.reserve(static_cast<qsizetype>(page->size()));
    for (EmployeeRows& e : *page)
        byName.insert(e.name, &e);
    struct Undated {
        EmployeeRows* employee;
        QVariantList values;
        qint64 rowId;
        QVariantList stored;
    };
    std::vector<Undated> undated;
    QString name;
    EmployeeRows* employee = nullptr;
    while (q.next()) {
        // The rows of one employee come together: most rows need no look-up.
        if (const QString rowName = q.value(0).toString(); !employee || rowName != name) {
            name = rowName;
            employee = byName.value(name);
        }
        if (!employee)
            continue;
        const qint64 rowId = q.value(kHistoryRowId).toLongLong();
        if (q.isNull(dateColumn_)) {
            undated.push_back({employee, valuesOf(q, kHistoryFields, history_), rowId,
                               valuesOf(q, resultsColumn_, historyResults_)});
            continue;
        }
        employee->history.push_back(valuesOf(q, kHistoryFields, history_));
        employee->historyRowIds.push_back(rowId);
        employee->storedHistoryResults.push_back(valuesOf(q, resultsColumn_, historyResults_));
    }
    q.finish();
    for (Undated& u : undated) {
        u.employee->history.push_back(std::move(u.values));
        u.employee->historyRowIds.push_back(u.rowId);
        u.employee->storedHistoryResults.push_back(std::move(u.stored));
    }
    return true;
}

}  // namespace salary::model
