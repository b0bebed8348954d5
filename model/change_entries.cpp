#include "change_entries.h"

#include "change_log_sql.h"
#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace salary::model {
namespace {

std::optional<QString> optionalText(const QSqlQuery& q, int column) {
    if (q.isNull(column))
        return std::nullopt;
    return q.value(column).toString();
}

ChangeEntry entryOf(const QSqlQuery& q) {
    ChangeEntry e;
    for (int c = 0; c < ChangeEntry::ColumnCount; ++c)
        e.columns[static_cast<std::size_t>(c)] = optionalText(q, c);
    e.seal = optionalText(q, ChangeEntry::ColumnCount);
    return e;
}

QString selectedColumns() {
    QStringList columns;
    for (const char* c : kChangeLogColumns)
        columns << quoted(c);
    columns << quoted(kSealColumn);
    return columns.join(QStringLiteral(", "));
}

bool select(const QSqlDatabase& db, const QString& from, const QString& tail, const QVariantList& values,
            const EachChange& each, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT %1 FROM %2 %3").arg(selectedColumns(), from, tail), values, error))
        return false;
    while (q.next())
        each(entryOf(q));
    return true;
}

template <class Read>
std::optional<std::vector<ChangeEntry>> collected(Read read) {
    std::vector<ChangeEntry> entries;
    if (!read([&entries](const ChangeEntry& e) { entries.push_back(e); }))
        return std::nullopt;
    return entries;
}

// Entries of one employee under one name: those after `after` and up to `upTo`.
struct NameSpan {
    QString name;
    qint64 after = 0;
    qint64 upTo = std::numeric_limits<qint64>::max();
};

// The latest SALARY entry that matches, before the last of values: its ENTRY_ID
// (0 when there is none) and its old value.
std::optional<std::pair<qint64, QString>> latest(const QSqlDatabase& db, const QString& from, const QString& match,
                                                 const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT \"ENTRY_ID\", \"OLD_VALUE\" FROM %1 WHERE \"TABLE_NAME\" = 'SALARY' AND %2 "
                            "AND \"ENTRY_ID\" < ? ORDER BY \"ENTRY_ID\" DESC LIMIT 1")
                 .arg(from, match),
             values, error))
        return std::nullopt;
    if (!q.next())
        return std::pair<qint64, QString>{0, QString()};
    return std::pair<qint64, QString>{q.value(0).toLongLong(), q.value(1).toString()};
}

// The names an employee had, newest first, each with the entries it covers: an
// employee renamed keeps the entries made under the former name, and a name given
// up or deleted does not bring along the entries of whoever held it before.
std::optional<std::vector<NameSpan>> namesOf(const QSqlDatabase& db, const QString& from, const QString& name,
                                             QString* error) {
    // A bound on the walk, should renames ever go round in a circle.
    constexpr int kMostRenames = 100;
    std::vector<NameSpan> spans{{name}};
    for (int i = 0; i < kMostRenames; ++i) {
        NameSpan& span = spans.back();
        const auto ended = latest(db, from,
                                  QStringLiteral("((\"FIELD\" = 'NAME' AND \"OLD_VALUE\" = ?) OR "
                                                 "(\"ACTION\" = 'delete' AND \"EMPLOYEE\" = ?))"),
                                  {span.name, span.name, span.upTo}, error);
        const auto renamed = latest(db, from, QStringLiteral("\"FIELD\" = 'NAME' AND \"NEW_VALUE\" = ?"),
                                    {span.name, span.upTo}, error);
        if (!ended || !renamed)
            return std::nullopt;
        span.after = ended->first;
        // A rename into this name after it last ended: the employee's former name.
        if (renamed->first <= span.after)
            break;
        spans.push_back({renamed->second, 0, renamed->first});
    }
    return spans;
}

}  // namespace

bool forEachChange(const Store& store, const ChangeFilter& filter, const EachChange& each, QString* error) {
    const bool full = store.engine().readsChangeLogInFull(store);
    const QString from = quoted(full ? kChangeLogTable : kMaskedChangeLogView);
    QStringList where;
    QVariantList values;
    if (!filter.employee.isEmpty()) {
        const auto spans = namesOf(store.database(), from, filter.employee, error);
        if (!spans)
            return false;
        QStringList names;
        for (const NameSpan& span : *spans) {
            names << QStringLiteral("(\"EMPLOYEE\" = ? AND \"ENTRY_ID\" > ? AND \"ENTRY_ID\" <= ?)");
            values << span.name << span.after << span.upTo;
        }
        where << QLatin1Char('(') + names.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (!filter.table.isEmpty()) {
        where << QStringLiteral("\"TABLE_NAME\" = ?");
        values << filter.table.toUpper();
    }
    // The times are ISO text in UTC, so text order is time order.
    if (filter.since) {
        where << QStringLiteral("\"CHANGED_AT\" >= ?");
        values << filter.since->toString(Qt::ISODate);
    }
    if (filter.until) {
        where << QStringLiteral("\"CHANGED_AT\" < ?");
        values << filter.until->addDays(1).toString(Qt::ISODate);
    }
    const QString tail = (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "))) +
                         QStringLiteral(" ORDER BY \"ENTRY_ID\"") +
                         (filter.newestFirst ? QStringLiteral(" DESC") : QString());
    return select(store.database(), from, tail, values, each, error);
}

std::optional<std::vector<ChangeEntry>> readChanges(const Store& store, const ChangeFilter& filter, QString* error) {
    return collected([&](const EachChange& each) { return forEachChange(store, filter, each, error); });
}

bool forEachLoggedChange(const QSqlDatabase& db, qint64 afterId, const EachChange& each, QString* error) {
    return select(db, quoted(kChangeLogTable), QStringLiteral("WHERE \"ENTRY_ID\" > ? ORDER BY \"ENTRY_ID\""),
                  {afterId}, each, error);
}

std::optional<std::vector<ChangeEntry>> readChangesAfter(const QSqlDatabase& db, qint64 afterId, qint64 most,
                                                         QString* error) {
    return collected([&](const EachChange& each) {
        return select(db, quoted(kChangeLogTable), QStringLiteral("WHERE \"ENTRY_ID\" > ? ORDER BY \"ENTRY_ID\" LIMIT ?"),
                      {afterId, most}, each, error);
    });
}

}  // namespace salary::model
