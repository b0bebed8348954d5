#pragma once

#include "values.h"

#include "model/schema.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace salary::host {

// What typed text must be to go into a field: the field's type, and the picture
// ('#' one digit) when the field has one.
struct TypedInput {
    QString caption;  // names the field in messages
    model::FieldType type = model::FieldType::Alpha;
    QString picture;
    TwoDigitYear twoDigitYear = TwoDigitYear::NearestToday;  // date fields only
};

// The value typed text stands for; blank for empty text or an untouched picture.
// Empty, with *error naming the field and what it expects, when the text does not
// fit. pictureFilled: every '#' of the picture holds a digit.
std::optional<QVariant> parseTyped(const TypedInput& input, const QString& text, bool pictureFilled,
                                   QString* error);

// The message for a value the row refused (*why from the record cursor).
QString refusedValue(const TypedInput& input, const QString& why);

// Tells the user that typed text was not taken.
void tellNotAccepted(const QString& why);

}  // namespace salary::host
