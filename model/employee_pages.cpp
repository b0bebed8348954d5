#include "employee_pages.h"

#include "row_sql.h"
#include "sql_names.h"
#include "sql_query.h"

#include <QHash>

namespace salary::model {
namespace {

QString selectFrom(TableId table) {
    return QStringLiteral("SELECT %1 FROM %2 ").arg(selectColumns(table), quoted(model::table(table).name));
}

}  // namespace

EmployeePages::EmployeePages(QSqlDatabase db, int pageSize)
    : db_(db), pageSize_(pageSize), first_(db), after_(db), personal_(db), history_(db) {}

bool EmployeePages::next(std::vector<EmployeeRows>* page, QString* error) {
    page->clear();
    if (!prepared_) {
        const QString name = quoted("NAME");
        const QString date = quoted("Date_History");
        const QString ofPage = QStringLiteral("WHERE %1 >= ? AND %1 <= ? ORDER BY %1").arg(name);
        for (QSqlQuery* q : {&first_, &after_, &personal_, &history_})
            q->setForwardOnly(true);
        if (!prepare(first_, selectFrom(TableId::Salary) + QStringLiteral("ORDER BY %1 LIMIT ?").arg(name), error) ||
            !prepare(after_, selectFrom(TableId::Salary) + QStringLiteral("WHERE %1 > ? ORDER BY %1 LIMIT ?").arg(name),
                     error) ||
            !prepare(personal_, selectFrom(TableId::Salpers) + ofPage, error) ||
            // Within an employee, the order of Store::historyOf.
            !prepare(history_,
                     selectFrom(TableId::Salhist) +
                         ofPage + QStringLiteral(", (%1 IS NULL), %1, %2").arg(date, quoted(kRowIdColumn)),
                     error))
            return false;
        prepared_ = true;
    }
    if (!readEmployees(page, error))
        return false;
    if (page->empty())
        return true;
    lastName_ = page->back().salary.name();
    return readDetails(TableId::Salpers, page, error) && readDetails(TableId::Salhist, page, error);
}

bool EmployeePages::readEmployees(std::vector<EmployeeRows>* page, QString* error) {
    QSqlQuery& q = lastName_ ? after_ : first_;
    if (lastName_)
        q.addBindValue(*lastName_);
    q.addBindValue(pageSize_);
    if (!execute(q, error))
        return false;
    while (q.next())
        page->push_back({readRecord(q, TableId::Salary), std::nullopt, {}});
    q.finish();
    return true;
}

// The detail rows of the page's names, handed to their employees by NAME.
bool EmployeePages::readDetails(TableId table, std::vector<EmployeeRows>* page, QString* error) {
    QSqlQuery& q = table == TableId::Salpers ? personal_ : history_;
    q.addBindValue(page->front().salary.name());
    q.addBindValue(page->back().salary.name());
    if (!execute(q, error))
        return false;
    QHash<QString, EmployeeRows*> byName;
    byName.reserve(static_cast<qsizetype>(page->size()));
    for (EmployeeRows& e : *page)
        byName.insert(e.salary.name(), &e);
    while (q.next()) {
        Record row = readRecord(q, table);
        EmployeeRows* employee = byName.value(row.name());
        if (!employee)
            continue;
        if (table == TableId::Salpers)
            employee->personal = std::move(row);
        else
            employee->history.push_back(std::move(row));
    }
    q.finish();
    return true;
}

}  // namespace salary::model
