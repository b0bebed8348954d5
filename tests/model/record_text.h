/*
 * Turns a record into one line of text: the table name, the row id, then each field as
 * name=value(type), with "blank" for a value that has no type name.
 */
#pragma once

#include "model/record.h"

#include <QStringList>

namespace salary::model::testing {

// A record as text, for failure messages.
inline QString describe(const Record& r) {
    QStringList parts;
    for (std::size_t i = 0; i < r.values.size(); ++i)
        parts << QStringLiteral("%1=%2(%3)")
                     .arg(QLatin1String(r.def().fields[i].name), r.values[i].toString(),
                          QLatin1String(r.values[i].typeName() ? r.values[i].typeName() : "blank"));
    return QLatin1String(r.def().name) + QStringLiteral(" #%1 ").arg(r.rowId) + parts.join(QLatin1Char(' '));
}

}  // namespace salary::model::testing
