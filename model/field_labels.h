#pragma once

#include "schema.h"

#include <QString>

namespace salary::model {

// What the forms call each field of the three tables, and what its value counts in:
// the comments on the store's columns and on the analysts' views say the same.
struct FieldLabel {
    const char* label;  // as the form names the field, without its colon
    const char* unit;   // what the value counts in; empty for text
};

// The field's label and unit; the field's own name and no unit for a field without.
FieldLabel fieldLabel(TableId table, const char* field);

// "PerDay; US dollars per day": the label, then the unit where it has one.
QString fieldComment(TableId table, const char* field);

}  // namespace salary::model
