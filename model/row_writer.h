#pragma once

#include "record.h"
#include "write_outcome.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <array>
#include <optional>

namespace salary::model {

class Engine;

// Writes single rows inside a transaction that the caller opens and ends; a result
// that is not Stored means the caller must roll back. An update or delete writes only
// where the stored row still holds every value that was read. Records are expected
// to have passed checkRecord.
class RowWriter {
public:
    RowWriter(QSqlDatabase db, const Engine& engine);

    WriteResult insert(const Record& row, qint64* rowId = nullptr);  // rowId: SALHIST's new id
    WriteResult update(const Record& before, const Record& after);
    WriteResult remove(const Record& before);

private:
    QSqlQuery* preparedOnce(std::optional<QSqlQuery>& slot, const QString& sql, QString* error);
    std::optional<bool> hasRow(TableId table, const QString& name, QString* error);
    // The employee, other than the one named except, whose NAME is name but for letter
    // case and spaces around it; empty when there is none.
    std::optional<std::optional<QString>> employeeNamedAlike(const QString& name, const QString& except,
                                                             QString* error);
    // For a row about to get the NAME it has; except: the employee's NAME before a rename.
    WriteResult checkKey(const Record& row, const QString& except = {});
    WriteResult writeMatched(const Record& before, const Record* after);
    WriteResult moveDetails(const QString& from, const QString& to);
    WriteResult removeDetails(const QString& name);

    QSqlDatabase db_;
    const Engine& engine_;
    std::optional<QSqlQuery> alike_;
    // Prepared once and reused, so that a bulk load does not prepare per row.
    std::array<std::optional<QSqlQuery>, 3> inserts_;
    std::array<std::optional<QSqlQuery>, 3> lookups_;
};

}  // namespace salary::model
