/*
 * Turns text typed into a field into a value of the field's type, or into a message that names the
 * field and what it expects. parseTyped checks an unfinished picture first, then blank text, then
 * converts by type. It shows nothing itself: the caller gets the message through *error and can
 * pass it to tellNotAccepted.
 */
#include "typed_input.h"

#include "services.h"
#include "values.h"

#include <QRegularExpression>

#include <cmath>

namespace salary::host {
namespace {

// The date a picture takes, in words, with an example: "mm/dd/yy, such as 03/16/98".
QString datePictureInWords(const QString& picture) {
    // Any picture without exactly two slashes gets the wording with dashes, an empty picture
    // included.
    const QStringList parts = picture.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return QStringLiteral("month-day-year, such as 3-16-1998");
    // A date field being typed in takes the year in four digits or two.
    return QStringLiteral("mm/dd/yyyy or mm/dd/yy, such as 03/16/1998");
}

}  // namespace

std::optional<QVariant> parseTyped(const TypedInput& input, const QString& raw, bool pictureFilled,
                                   QString* error) {
    QString text = raw.trimmed();
    // An unfilled picture is either untouched or half typed, and its digits tell which: "03/  /  "
    // leaves "03" and is refused, while "  /  /  " leaves none and counts as blank.
    if (!input.picture.isEmpty() && !pictureFilled) {
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (!digits.isEmpty()) {
            *error = QStringLiteral("%1 expects a date as %2.").arg(input.caption, datePictureInWords(input.picture));
            return std::nullopt;
        }
        text.clear();
    }
    // Blank is a success: the optional holds an invalid QVariant, which callers must tell apart
    // from nullopt, the refusal.
    if (text.isEmpty())
        return QVariant();
    switch (input.type) {
    // Returns the text untrimmed, so spaces around it are kept; text of spaces alone was already
    // taken as blank.
    case model::FieldType::Alpha: return QVariant(raw);
    case model::FieldType::Date:
        if (auto d = DateVal(text, input.twoDigitYear))
            return QVariant(*d);
        *error = QStringLiteral("%1 expects a date from %2 to %3 as %4.")
                     .arg(input.caption)
                     .arg(model::kFirstTypedYear)
                     .arg(model::kLastTypedYear)
                     .arg(datePictureInWords(input.picture));
        return std::nullopt;
    case model::FieldType::Logical:
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        *error = QStringLiteral("%1 expects True or False.").arg(input.caption);
        return std::nullopt;
    case model::FieldType::Number:
    case model::FieldType::Money:
    case model::FieldType::Bcd:
        // Under en_US "($1,234.50)" gives -1234.5, and "2,5" gives nothing. The limit below is on
        // the absolute value, so it holds for negative money too; Number and Bcd are not held to
        // it here.
        if (auto n = NumVal(text)) {
            // An amount of a field of no table has the range of typed amounts too.
            if (input.type == model::FieldType::Money && std::fabs(*n) > model::kLargestTypedAmount) {
                *error = model::outOfRange(input.caption, input.type, model::kLargestTypedAmount);
                return std::nullopt;
            }
            return QVariant(*n);
        }
        *error = QStringLiteral("%1 expects a number: type it like %2.").arg(input.caption, typedNumberExample());
        return std::nullopt;
    }
    return std::nullopt;
}

QString refusedValue(const TypedInput& input, const QString& why) {
    return QStringLiteral("%1: %2").arg(input.caption, why);
}

void tellNotAccepted(const QString& why) { services().MsgInfo(QStringLiteral("Value not accepted"), why); }

}  // namespace salary::host
