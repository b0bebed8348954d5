#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace salary::model {

class Store;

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
