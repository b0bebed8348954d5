#include "typed_input.h"

#include "services.h"
#include "values.h"

#include <QRegularExpression>

#include <cmath>

namespace salary::host {

std::optional<QVariant> parseTyped(const TypedInput& input, const QString& raw, bool pictureFilled,
                                   QString* error) {
    QString text = raw.trimmed();
    if (!input.picture.isEmpty() && !pictureFilled) {
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (!digits.isEmpty()) {
            *error = QStringLiteral("%1 expects a date as %2, the year in two digits or four.")
                         .arg(input.caption, input.picture);
            return std::nullopt;
        }
        text.clear();
    }
    if (text.isEmpty())
        return QVariant();
    switch (input.type) {
    case model::FieldType::Alpha: return QVariant(raw);
    case model::FieldType::Date:
        if (auto d = DateVal(text, input.twoDigitYear))
            return QVariant(*d);
        *error = QStringLiteral("%1 expects a date from %2 to %3 as month-day-year, such as 3-16-1998.")
                     .arg(input.caption)
                     .arg(model::kFirstTypedYear)
                     .arg(model::kLastTypedYear);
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
        if (auto n = NumVal(text)) {
            // An amount of a field of no table has the range of typed amounts too.
            if (input.type == model::FieldType::Money && std::fabs(*n) > model::kLargestTypedAmount) {
                *error = model::outOfRange(input.caption, input.type, model::kLargestTypedAmount);
                return std::nullopt;
            }
            return QVariant(*n);
        }
        *error = QStringLiteral("%1 expects a number.").arg(input.caption);
        return std::nullopt;
    }
    return std::nullopt;
}

QString refusedValue(const TypedInput& input, const QString& why) {
    return QStringLiteral("%1: %2").arg(input.caption, why);
}

void tellNotAccepted(const QString& why) { services().MsgInfo(QStringLiteral("Value not accepted"), why); }

}  // namespace salary::host
