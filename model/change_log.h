#pragma once

#include "change_context.h"
#include "write_transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace salary::model {

class Engine;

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
    LoggedWrite(QSqlDatabase db, const Engine& engine, ChangeContext context, Writes writes = Writes::Logged);
    // snapshot: on PostgreSQL, every read sees the store as it was when the write
    // lock was granted (repeatable read), for a batch that reads what it writes.
    bool begin(QString* error, bool snapshot = false);
    // The one entry of a bulk command: what it did, and how many rows it touched;
    // with the digests of the entered values before and after it wrote.
    bool summary(const QString& text, QString* error);
    bool commit(QString* error);

private:
    QSqlDatabase db_;
    const Engine& engine_;
    ChangeContext context_;
    Writes writes_;
    WriteTransaction tx_;
    qint64 lastEntryBefore_ = 0;
    std::optional<std::array<std::map<QString, quint64>, 3>> digestsBefore_;  // TableDigests
};

// "12 inserted, 3 changed, 0 deleted"
QString rowCounts(qint64 inserted, qint64 changed, qint64 deleted);

}  // namespace salary::model
