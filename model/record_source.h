#pragma once

#include "store.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace salary::model {

// One master table's rows in the order of their key, and the rows that hang from
// each by that key: a detail row and history rows. What a data view reads and
// writes of a store, named after no table. A read that fails returns what an empty
// table would and leaves readError set.
class RecordSource {
public:
    virtual ~RecordSource() = default;

    virtual const QString& readError() const = 0;
    virtual qint64 count() const = 0;
    // Raised whenever a master row comes, goes or changes its key; nothing when the
    // store cannot tell.
    virtual std::optional<qint64> orderVersion() const = 0;
    virtual std::optional<Record> first() const = 0;
    virtual std::optional<Record> last() const = 0;
    virtual std::optional<Record> after(const QString& key) const = 0;
    virtual std::optional<Record> before(const QString& key) const = 0;
    virtual std::optional<Record> at(qint64 index) const = 0;  // from 0
    virtual std::optional<Record> withKey(const QString& key) const = 0;
    virtual qint64 positionOf(const QString& key) const = 0;  // from 0: rows before it
    virtual QStringList keys(qint64 offset, int limit) const = 0;
    virtual std::optional<Record> detailOf(const QString& key) const = 0;
    // In the order of the history's order field, blank last, then in the order entered.
    virtual std::vector<Record> historyOf(const QString& key) const = 0;
    // All changes in one transaction, or none of them.
    virtual WriteResult apply(const std::vector<RowChange>& changes) = 0;
};

// The store's employees: SALARY rows in NAME order, with their SALPERS and SALHIST rows.
std::unique_ptr<RecordSource> employeeRecords(Store& store);

}  // namespace salary::model
