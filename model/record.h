#pragma once

#include "schema.h"

#include <QVariant>

#include <vector>

namespace salary::model {

// One row of one table, its values in field order. A null QVariant is blank.
struct Record {
    TableId table = TableId::Salary;
    std::vector<QVariant> values;  // one per field of table(table)
    qint64 rowId = 0;              // SALHIST only: the store's own row id, never shown or exported
    bool withheld = false;         // read without its personal values: the reader may not read them

    static Record blank(TableId id);
    const TableDef& def() const { return model::table(table); }
    QVariant value(const QString& fieldName) const;  // any letter case; must exist
    void setValue(const QString& fieldName, const QVariant& v);
    QString name() const { return values.at(0).toString(); }  // NAME is field 1 of every table
    bool operator==(const Record&) const = default;
};

}  // namespace salary::model
