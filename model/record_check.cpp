/*
 * Checks a record before it is written and returns the first fault found, in field order.
 */
#include "record_check.h"

namespace salary::model {

std::optional<QString> checkRecord(const Record& record) {
    const TableDef& def = record.def();
    // The count comes first, since the loop indexes values by field and name() reads value 0.
    if (record.values.size() != def.fields.size())
        return QStringLiteral("A %1 record has %2 fields; %3 values were given.")
            .arg(QLatin1String(def.name))
            .arg(def.fields.size())
            .arg(record.values.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        if (auto why = checkValue(def.fields[i], record.values[i]))
            return why;
    if (record.name().trimmed().isEmpty())
        return QStringLiteral("Employee Name must not be blank.");
    return std::nullopt;
}

}  // namespace salary::model
