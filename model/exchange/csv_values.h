#pragma once

#include "source_rows.h"

namespace salary::exchange {

// Text as every CSV of the program holds it: text that a spreadsheet would run as a
// formula (it starts with =, +, -, @, a tab, a carriage return or ') gets a leading '.
QString csvSafeText(const QString& text);

// A value as its CSV cell shows it: dates as YYYY-MM-DD, logicals as true or false,
// numbers and money in the shortest form that reads back as the same number, BCD
// with two decimals. A blank value is an empty cell; text is csvSafeText().
QString csvText(const model::FieldDef& field, const QVariant& value);

// The value of a CSV cell for the field; an empty cell is blank. One leading ' of a
// text cell is dropped, so that exported text reads back as it was.
Cell csvCell(const model::FieldDef& field, const QString& text);

}  // namespace salary::exchange
