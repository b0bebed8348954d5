#include "change_log.h"

#include "audit_chain.h"
#include "change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store.h"
#include "upgrade_steps.h"
#include "value_digest.h"

#include <QSqlRecord>

#include <limits>

namespace salary::model {
namespace {

QString& defaultSource() {
    static QString source = QStringLiteral("unknown");
    return source;
}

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

// On PostgreSQL the server decides too: a role that was not given the log itself
// reads the masked view, whatever the access table says of its user.
bool mayReadInFull(const Store& store) {
    if (!store.isPostgres())
        return true;
    QSqlQuery q(store.database());
    QString error;
    if (!run(q, QStringLiteral("SELECT has_table_privilege(?, 'SELECT')"), {quoted(kChangeLogTable)},
             &error) ||
        !q.next()) {
        qCWarning(storeLog) << "asking for the right to read the change log failed:" << error;
        return false;
    }
    return q.value(0).toBool();
}

}  // namespace

void setDefaultChangeSource(const QString& source) { defaultSource() = source; }
QString defaultChangeSource() { return defaultSource(); }

LoggedWrite::LoggedWrite(QSqlDatabase db, SqlDialect dialect, ChangeContext context, Writes writes)
    : db_(db), dialect_(dialect), context_(std::move(context)), writes_(writes), tx_(db, dialect) {}

bool LoggedWrite::begin(QString* error, bool snapshot) {
    if ((writes_ == Writes::Logged && !sealBacklog(db_, dialect_, error)) || !tx_.begin(error))
        return false;
    QSqlQuery q(db_);
    if (snapshot && dialect_ == SqlDialect::Postgres &&
        !run(q, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), {}, error))
        return false;
    if (!setChangeContext(q, dialect_, context_, error))
        return false;
    if (context_.bulk && context_.entered) {
        digestsBefore_ = tableDigests(q, dialect_, currentSchemaVersion(), error);
        if (!digestsBefore_)
            return false;
    }
    // Read under SQLite's write lock: no other writer adds entries until this one
    // commits. PostgreSQL's roles may not read the log; its sealing function finds
    // for itself whether anything waits.
    if (dialect_ == SqlDialect::Postgres)
        return true;
    const auto last = lastEntryId(db_, error);
    if (!last)
        return false;
    lastEntryBefore_ = *last;
    return true;
}

// The digests first: on PostgreSQL the summary ends the bulk write.
bool LoggedWrite::summary(const QString& text, QString* error) {
    if (digestsBefore_ && !logDigests(db_, dialect_, context_, *digestsBefore_, error))
        return false;
    return logSummary(db_, dialect_, context_, text, error);
}

bool logSummary(const QSqlDatabase& db, SqlDialect dialect, const ChangeContext& context, const QString& text,
                QString* error) {
    QSqlQuery q(db);
    if (dialect == SqlDialect::Postgres)
        return run(q, QStringLiteral("SELECT salary_log_summary(?)"), {text}, error);
    return run(q,
               QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"ACTION\", \"NEW_VALUE\") "
                              "VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?, ?, 'summary', ?)")
                   .arg(quoted(kChangeLogTable)),
               {context.osUser, context.source, text}, error);
}

bool LoggedWrite::commit(QString* error) {
    QSqlQuery q(db_);
    // A write that logged nothing leaves sealing to the next one that does: SQLite
    // reads whether it did; PostgreSQL's roles may not read the log.
    bool logged = writes_ == Writes::Logged;
    if (dialect_ == SqlDialect::Sqlite) {
        const auto last = lastEntryId(db_, error);
        if (!last)
            return false;
        logged = *last != lastEntryBefore_;
    }
    return (!logged || sealPending(db_, dialect_, error)) && clearChangeContext(q, dialect_, error) &&
           tx_.commit(error);
}

bool setChangeContext(QSqlQuery& q, SqlDialect dialect, const ChangeContext& context, QString* error) {
    if (dialect == SqlDialect::Postgres)
        // The lock that orders the log's writers, taken before any row is read or locked.
        return run(q, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(kChangeOrderTable)), {}, error) &&
               run(q, QStringLiteral("SELECT set_config('salary.os_user', ?, true), set_config('salary.source', ?, true)"),
                   {context.osUser, context.source}, error) &&
               (!context.bulk || run(q, QStringLiteral("SELECT salary_begin_bulk()"), {}, error));
    const QString table = quoted(kChangeContextTable);
    return run(q, QStringLiteral("DELETE FROM %1").arg(table), {}, error) &&
           run(q, QStringLiteral("INSERT INTO %1 (\"OS_USER\", \"SOURCE\", \"BULK\") VALUES (?, ?, ?)").arg(table),
               {context.osUser, context.source, context.bulk ? 1 : 0}, error);
}

bool clearChangeContext(QSqlQuery& q, SqlDialect dialect, QString* error) {
    // PostgreSQL's settings end with the transaction.
    if (dialect == SqlDialect::Postgres)
        return true;
    return run(q, QStringLiteral("DELETE FROM %1").arg(quoted(kChangeContextTable)), {}, error);
}

QString rowCounts(qint64 inserted, qint64 changed, qint64 deleted) {
    return QStringLiteral("%1 inserted, %2 changed, %3 deleted").arg(inserted).arg(changed).arg(deleted);
}

namespace {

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
    // On SQLite whoever may read personal values may read the file whole; on
    // PostgreSQL the masked view shows them to those the server gives them.
    const bool full = store.isPostgres() ? store.actingUserMayUpdate() && mayReadInFull(store)
                                         : store.actingUserReadsPersonal();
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
