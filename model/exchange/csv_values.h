#pragma once

#include "source_rows.h"

namespace salary::exchange {

// A value as its CSV cell shows it: dates as YYYY-MM-DD, logicals as true or false,
// numbers and money in the shortest form that reads back as the same number, BCD
// with two decimals. A blank value is an empty cell.
QString csvText(const model::FieldDef& field, const QVariant& value);

// The value of a CSV cell for the field; an empty cell is blank.
Cell csvCell(const model::FieldDef& field, const QString& text);

}  // namespace salary::exchange
