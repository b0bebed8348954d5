#include "employee_pages.h"

#include "personal_values.h"
#include "sql_names.h"

#include <QHash>
#include <QSqlError>

#include <algorithm>

namespace salary::model {
namespace {

// A version no employee has: its results are never stored without a read again.
constexpr qint64 kNoVersion = -1;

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
QVariantList valuesOf(const DirectQuery& q, int from, const std::vector<const FieldDef*>& fields) {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i)
        values << q.value(*fields[i], from + static_cast<int>(i));
    return values;
}

}  // namespace

EmployeePages::EmployeePages(const Store& store, const BatchFields& fields, int pageSize, QString basisKey)
    : db_(store.database()),
      pageSize_(pageSize),
      basisKey_(basisKey.toUtf8()),
      salary_(fieldsNamed(TableId::Salary, fields.salary)),
      personal_(fieldsNamed(TableId::Salpers, fields.salpers)),
      history_(fieldsNamed(TableId::Salhist, fields.salhist)),
      salaryResults_(fieldsNamed(TableId::Salary, fields.salaryResults)),
      historyResults_(fieldsNamed(TableId::Salhist, fields.salhistResults)),
      first_(db_),
      after_(db_),
      named_(db_),
      range_(db_),
      historyQuery_(db_),
      firstBasis_(db_),
      afterBasis_(db_) {
    // Asked before any query of the pages runs: a read in parts holds the connection.
    if (joined())
        personalFrom_ = personalRowsSource(db_);
}

void EmployeePages::texts() {
    const QString name = quoted("NAME");
    // An employee without a SALPERS row reads as one whose personal fields are blank;
    // a batch that reads none of them reads no SALPERS.
    // A page after the first bounds both sides of the join: PostgreSQL merges the two
    // keys' orders, and would otherwise read SALPERS from its start for every page.
    const QStringList selected =
        QStringList{QStringLiteral("s.") + name, QStringLiteral("s.") + quoted(kRowVersionColumn)} +
        columns(QStringLiteral("s"), salary_) + columns(QStringLiteral("p"), personal_) +
        columns(QStringLiteral("s"), salaryResults_) +
        QStringList{QStringLiteral("s.") + quoted(kResultsVersionColumn), QStringLiteral("s.") + quoted(kResultsForColumn)};
    const auto employees = [&](const QString& personalFrom) {
        const QString join = joined() ? QStringLiteral(" LEFT JOIN %1 p ON p.%2 = s.%2%3").arg(personalFrom_, name, personalFrom)
                                      : QString();
        return QStringLiteral("SELECT %1 FROM %2 s%3 ").arg(selected.join(QStringLiteral(", ")), quoted("SALARY"), join);
    };
    // In index order, without a sort: rows without a date are moved behind the dated
    // ones as they are read. The date is read once, as a field when the batch asks for it.
    const char* order = table(TableId::Salhist).orderField;
    const auto date = std::find_if(history_.begin(), history_.end(), [order](const FieldDef* f) {
        return QLatin1String(f->name) == QLatin1String(order);
    });
    dateColumn_ = kHistoryFields + static_cast<int>(date - history_.begin());
    QStringList historyColumns = QStringList{QStringLiteral("h.") + name, QStringLiteral("h.") + quoted(kRowIdColumn)} +
                                 columns(QStringLiteral("h"), history_);
    if (date == history_.end())
        historyColumns << QStringLiteral("h.") + quoted(order);
    resultsColumn_ = static_cast<int>(historyColumns.size());
    historyColumns << columns(QStringLiteral("h"), historyResults_);
    const QString history =
        QStringLiteral("SELECT %1 FROM %2 h WHERE h.%3 >= ? AND h.%3 <= ? ORDER BY h.%3, h.%4, h.%5")
            .arg(historyColumns.join(QStringLiteral(", ")), quoted("SALHIST"), name, quoted(order),
                 quoted(kRowIdColumn));
    const QString basis = QStringLiteral("SELECT s.%1, s.%2, s.%3, s.%4 FROM %5 s ")
                              .arg(name, quoted(kRowVersionColumn), quoted(kResultsVersionColumn),
                                   quoted(kResultsForColumn), quoted("SALARY"));
    sql_ = {
        {&first_, employees({}) + QStringLiteral("ORDER BY s.%1 LIMIT ?").arg(name)},
        {&after_, employees(QStringLiteral(" AND p.%1 > ?").arg(name)) +
                      QStringLiteral("WHERE s.%1 > ? ORDER BY s.%1 LIMIT ?").arg(name)},
        {&named_, employees({}) + QStringLiteral("WHERE s.%1 = ?").arg(name)},
        {&range_, employees(QStringLiteral(" AND p.%1 >= ? AND p.%1 <= ?").arg(name)) +
                      QStringLiteral("WHERE s.%1 >= ? AND s.%1 <= ? ORDER BY s.%1").arg(name)},
        {&historyQuery_, history},
        {&firstBasis_, basis + QStringLiteral("ORDER BY s.%1 LIMIT ?").arg(name)},
        {&afterBasis_, basis + QStringLiteral("WHERE s.%1 > ? ORDER BY s.%1 LIMIT ?").arg(name)},
    };
}

// Each query prepared when first used: a reader of a few names uses two of them.
bool EmployeePages::ready(DirectQuery& q, QString* error) {
    if (sql_.empty())
        texts();
    return q.isPrepared() || q.prepare(sql_.at(&q), error);
}

bool EmployeePages::next(std::vector<EmployeeRows>* page, QString* error) {
    page->clear();
    if (!basisKey_.isEmpty())
        return nextByBasis(page, error);
    DirectQuery& q = lastName_ ? after_ : first_;
    if (!ready(q, error))
        return false;
    if (lastName_) {
        if (joined())
            q.bind(*lastName_);
        q.bind(*lastName_);
    }
    q.bind(pageSize_);
    if (!readEmployees(q, page, error))
        return false;
    if (page->empty())
        return true;
    lastName_ = page->back().name;
    return readHistory(page->front().name, page->back().name, page, error);
}

// What the page's employees were computed from first: a page whose results are all
// current is not read further, the others whole. The names and versions come several
// pages at a time: for a store whose results are mostly current, they are most of what
// is read.
bool EmployeePages::nextByBasis(std::vector<EmployeeRows>* page, QString* error) {
    if (basisRead_.empty() && !readBasis(error))
        return false;
    const std::size_t taken = std::min(basisRead_.size(), static_cast<std::size_t>(pageSize_));
    bool allCurrent = true;
    for (std::size_t i = 0; i < taken; ++i) {
        allCurrent = allCurrent && basisRead_.front().resultsCurrent;
        page->push_back(std::move(basisRead_.front()));
        basisRead_.pop_front();
    }
    if (page->empty() || allCurrent)
        return true;
    // Each employee keeps the version read with the names, before any of its inputs (a
    // history sent ahead is read before the employees' row): a change after it shows
    // as a version since changed, and the employee is read again before the write. One
    // added since has none read before its inputs: it is read again too.
    QHash<QString, qint64> versions;
    versions.reserve(static_cast<qsizetype>(page->size()));
    for (const EmployeeRows& e : *page)
        versions.insert(e.name, e.version);
    const QString first = page->front().name, last = page->back().name;
    if (!between(first, last, page, error))
        return false;
    for (EmployeeRows& e : *page)
        e.version = versions.value(e.name, kNoVersion);
    readHistoryAhead();
    return true;
}

// The history of the next page sent ahead, where it is read: the server reads it while
// the caller computes this page.
void EmployeePages::readHistoryAhead() {
    if (QString unused; !ready(historyQuery_, &unused))
        return;
    const std::size_t next = std::min(basisRead_.size(), static_cast<std::size_t>(pageSize_));
    if (next == 0 || std::all_of(basisRead_.begin(), basisRead_.begin() + static_cast<std::ptrdiff_t>(next),
                                 [](const EmployeeRows& e) { return e.resultsCurrent; }))
        return;
    historyAhead_ = {basisRead_.front().name, basisRead_[next - 1].name};
    historyQuery_.bind(historyAhead_->first);
    historyQuery_.bind(historyAhead_->second);
    historyQuery_.execAhead();
}

bool EmployeePages::readBasis(QString* error) {
    constexpr int kPagesAtOnce = 10;
    DirectQuery& q = lastName_ ? afterBasis_ : firstBasis_;
    if (!ready(q, error))
        return false;
    if (lastName_)
        q.bind(*lastName_);
    q.bind(static_cast<qint64>(pageSize_) * kPagesAtOnce);
    if (!q.exec(error))
        return false;
    while (q.next()) {
        EmployeeRows e;
        e.name = q.string(0);
        e.version = q.integer(1);
        e.resultsCurrent = isCurrent(q, 2, e.version);
        basisRead_.push_back(std::move(e));
    }
    if (!q.finish(error))
        return false;
    if (!basisRead_.empty())
        lastName_ = basisRead_.back().name;
    return true;
}

bool EmployeePages::isCurrent(const DirectQuery& q, int basisFrom, qint64 version) const {
    return !basisKey_.isEmpty() && !q.isNull(basisFrom) && q.integer(basisFrom) == version &&
           q.text(basisFrom + 1) == std::string_view(basisKey_.constData(), static_cast<std::size_t>(basisKey_.size()));
}

bool EmployeePages::between(const QString& first, const QString& last, std::vector<EmployeeRows>* page,
                            QString* error) {
    page->clear();
    return bindRange(first, last, error) && readEmployees(range_, page, error) &&
           (page->empty() || readHistory(first, last, page, error));
}

// The employees' query over the names from first to last, ready to run.
bool EmployeePages::bindRange(const QString& first, const QString& last, QString* error) {
    if (!ready(range_, error))
        return false;
    if (joined()) {
        range_.bind(first);
        range_.bind(last);
    }
    range_.bind(first);
    range_.bind(last);
    return true;
}

bool EmployeePages::named(const QString& name, std::optional<EmployeeRows>* employee, QString* error) {
    employee->reset();
    if (!ready(named_, error))
        return false;
    std::vector<EmployeeRows> one;
    named_.bind(name);
    if (!readEmployees(named_, &one, error) || (!one.empty() && !readHistory(name, name, &one, error)))
        return false;
    if (!one.empty())
        *employee = std::move(one.front());
    return true;
}

// The employees' columns: NAME, the version, the SALARY fields, the SALPERS fields,
// the stored SALARY results, what they were computed from.
EmployeeRows EmployeePages::employeeOf(const DirectQuery& q) const {
    constexpr int kSalaryFrom = 2;
    const int personalFrom = kSalaryFrom + static_cast<int>(salary_.size());
    const int resultsFrom = personalFrom + static_cast<int>(personal_.size());
    const int basisFrom = resultsFrom + static_cast<int>(salaryResults_.size());
    const qint64 version = q.integer(1);
    return {q.string(0), version, valuesOf(q, kSalaryFrom, salary_), valuesOf(q, personalFrom, personal_), {}, {},
            valuesOf(q, resultsFrom, salaryResults_), {}, isCurrent(q, basisFrom, version)};
}

bool EmployeePages::readEmployees(DirectQuery& q, std::vector<EmployeeRows>* page, QString* error) {
    if (!q.exec(error))
        return false;
    while (q.next())
        page->push_back(employeeOf(q));
    return q.finish(error);
}

// A history row of q to its employee: the dated ones in the order read, the undated
// ones kept aside to follow them.
void EmployeePages::takeHistoryRow(const DirectQuery& q, EmployeeRows* employee, std::vector<Undated>* undated) const {
    const qint64 rowId = q.integer(kHistoryRowId);
    if (q.isNull(dateColumn_)) {
        undated->push_back({employee, valuesOf(q, kHistoryFields, history_), rowId,
                            valuesOf(q, resultsColumn_, historyResults_)});
        return;
    }
    employee->history.push_back(valuesOf(q, kHistoryFields, history_));
    employee->historyRowIds.push_back(rowId);
    employee->storedHistoryResults.push_back(valuesOf(q, resultsColumn_, historyResults_));
}

void EmployeePages::appendUndated(std::vector<Undated>* undated) {
    for (Undated& u : *undated) {
        u.employee->history.push_back(std::move(u.values));
        u.employee->historyRowIds.push_back(u.rowId);
        u.employee->storedHistoryResults.push_back(std::move(u.stored));
    }
    undated->clear();
}

// The history rows of the names from first to last, handed to the page's employees by NAME.
bool EmployeePages::readHistory(const QString& first, const QString& last, std::vector<EmployeeRows>* page,
                                QString* error) {
    DirectQuery& q = historyQuery_;
    if (!ready(q, error))
        return false;
    const bool sentAhead = historyAhead_ && historyAhead_->first == first && historyAhead_->second == last;
    if (historyAhead_ && !sentAhead && !q.finish(error))
        return false;
    historyAhead_.reset();
    if (!sentAhead) {
        q.bind(first);
        q.bind(last);
        if (!q.exec(error))
            return false;
    }
    QHash<QString, EmployeeRows*> byName;
    byName.reserve(static_cast<qsizetype>(page->size()));
    for (EmployeeRows& e : *page)
        byName.insert(e.name, &e);
    std::vector<Undated> undated;
    std::string name;
    EmployeeRows* employee = nullptr;
    bool firstRow = true;
    while (q.next()) {
        // The rows of one employee come together: most rows need no look-up.
        if (const std::string_view rowName = q.text(0); firstRow || rowName != name) {
            firstRow = false;
            name = rowName;
            employee = byName.value(q.string(0));
        }
        if (employee)
            takeHistoryRow(q, employee, &undated);
    }
    if (!q.finish(error))
        return false;
    appendUndated(&undated);
    return true;
}

bool EmployeePages::openRange(const QString& first, const QString& last, QString* error) {
    if (!db_.transaction()) {
        *error = db_.lastError().text();
        return false;
    }
    inRange_ = true;
    if (!bindRange(first, last, error) || !ready(historyQuery_, error))
        return false;
    historyQuery_.bind(first);
    historyQuery_.bind(last);
    if (!range_.execInParts(error) || !historyQuery_.execInParts(error))
        return false;
    employeeAt_ = range_.next();
    historyAt_ = historyQuery_.next();
    return true;
}

bool EmployeePages::find(const QString& name, std::optional<EmployeeRows>* employee) {
    employee->reset();
    const QByteArray key = name.toUtf8();
    const std::string_view wanted(key.constData(), static_cast<std::size_t>(key.size()));
    // Both in NAME order, which is the text's byte order.
    while (employeeAt_ && range_.text(0) < wanted)
        employeeAt_ = range_.next();
    if (!employeeAt_ || range_.text(0) != wanted)
        return false;
    *employee = employeeOf(range_);
    employeeAt_ = range_.next();
    while (historyAt_ && historyQuery_.text(0) < wanted)
        historyAt_ = historyQuery_.next();
    std::vector<Undated> undated;
    for (; historyAt_ && historyQuery_.text(0) == wanted; historyAt_ = historyQuery_.next())
        takeHistoryRow(historyQuery_, &**employee, &undated);
    appendUndated(&undated);
    return true;
}

bool EmployeePages::endRange(QString* error) {
    if (!inRange_)
        return true;
    inRange_ = false;
    employeeAt_ = historyAt_ = false;
    QString historyError;
    const bool read = range_.finish(error) && historyQuery_.finish(&historyError);
    if (!read && error->isEmpty())
        *error = historyError;
    if (!db_.commit() && read) {
        *error = db_.lastError().text();
        return false;
    }
    return read;
}

EmployeePages::~EmployeePages() {
    QString ignored;
    endRange(&ignored);
}

}  // namespace salary::model
