#pragma once

#include "model/schema.h"

#include <QString>

// How values appear in the messages of import and export.
namespace salary::exchange {

// Text from a file, made safe to print: control characters, which could move the
// cursor or recolour a terminal, are shown as \xNN.
QString printable(const QString& text);

// Whether messages may quote a value of the field: never for the personal data of
// SALPERS, whose NAME alone may be shown.
bool valueMayBeShown(model::TableId table, int field);

// " (value "…")": the value made printable and cut to a readable length.
QString shownValue(const QString& value);

}  // namespace salary::exchange
