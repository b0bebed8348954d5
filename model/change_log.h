#pragma once

#include "sql_dialect.h"
#include "write_transaction.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace salary::model {

class Store;

// Who writes and from where, as the log's triggers record it. A bulk writer's own
// statements log no field entries: it logs one summary entry instead.
struct ChangeContext {
    QString osUser;
    QString source;  // the form or the command: "PAYDESK", "import-csv", ...
    bool bulk = false;
    // A bulk writer that may write entered values logs their digest before and after
    // (value_digest.h); one that writes computed results only, or no table, need not.
    bool entered = true;
};

// The source a store of this process names until told otherwise ("unknown" at first).
void setDefaultChangeSource(const QString& source);
QString defaultChangeSource();

// A write transaction whose changes the triggers log with its context, and whose
// entries are sealed before it commits. What other writers left unsealed is sealed
// before it begins, in short transactions of its own. A write of computed results
// only logs nothing, and so neither waits for a backlog nor seals one.
class LoggedWrite {
public:
    enum class Writes { Logged, ComputedResultsOnly };
    LoggedWrite(QSqlDatabase db, SqlDialect dialect, ChangeContext context, Writes writes = Writes::Logged);
    // snapshot: on PostgreSQL, every read sees the store as it was when the write
    // lock was granted (repeatable read), for a batch that reads what it writes.
    bool begin(QString* error, bool snapshot = false);
    // The one entry of a bulk command: what it did, and how many rows it touched;
    // with the digests of the entered values before and after it wrote.
    bool summary(const QString& text, QString* error);
    bool commit(QString* error);

private:
    QSqlDatabase db_;
    SqlDialect dialect_;
    ChangeContext context_;
    Writes writes_;
    WriteTransaction tx_;
    qint64 lastEntryBefore_ = 0;
    std::optional<std::array<std::map<QString, quint64>, 3>> digestsBefore_;  // TableDigests
};

// Inside a write transaction: tells the triggers the context, and takes it back
// again before the commit, so that a later writer is never logged under it.
bool setChangeContext(QSqlQuery& q, SqlDialect dialect, const ChangeContext& context, QString* error);
bool clearChangeContext(QSqlQuery& q, SqlDialect dialect, QString* error);

// The one entry of a bulk writer, inside its write transaction (LoggedWrite::summary).
bool logSummary(const QSqlDatabase& db, SqlDialect dialect, const ChangeContext& context, const QString& text,
                QString* error);

// "12 inserted, 3 changed, 0 deleted"
QString rowCounts(qint64 inserted, qint64 changed, qint64 deleted);

// One entry: its columns in kChangeLogColumns order, each text or NULL, and its seal.
struct ChangeEntry {
    enum Column { Id, ChangedAt, OsUser, DbUser, Source, Table, Employee, RowKey, Field, Action, OldValue, NewValue,
                  ColumnCount };
    std::array<std::optional<QString>, ColumnCount> columns;
    std::optional<QString> seal;

    qint64 id() const { return columns[Id].value_or(QString()).toLongLong(); }
    QString text(Column c) const { return columns[c].value_or(QString()); }  // blank for NULL
};

struct ChangeFilter {
    QString employee;
    std::optional<QDate> since, until;  // UTC days, both included
    QString table;
    bool newestFirst = false;
};

using EachChange = std::function<void(const ChangeEntry&)>;

// The entries that match, oldest first unless asked otherwise, one at a time. Without
// the update right the current user reads them with personal values hidden.
bool forEachChange(const Store& store, const ChangeFilter& filter, const EachChange& each, QString* error);
std::optional<std::vector<ChangeEntry>> readChanges(const Store& store, const ChangeFilter& filter, QString* error);

// Every entry after afterId, in full and oldest first, for sealing, checking and export.
bool forEachLoggedChange(const QSqlDatabase& db, qint64 afterId, const EachChange& each, QString* error);
// At most most entries after afterId, oldest first: a batch to seal.
std::optional<std::vector<ChangeEntry>> readChangesAfter(const QSqlDatabase& db, qint64 afterId, qint64 most,
                                                         QString* error);

}  // namespace salary::model
