#include "typed_input.h"

#include "services.h"
#include "values.h"

#include <QRegularExpression>

namespace salary::host {
namespace {

// The date a picture takes, in words, with an example: "mm/dd/yy, such as 03/16/98".
QString datePictureInWords(const QString& picture) {
    const QStringList parts = picture.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return QStringLiteral("month-day-year, such as 3-16-1998");
    const bool longYear = parts[2].size() == 4;
    return longYear ? QStringLiteral("mm/dd/yyyy, such as 03/16/1998") : QStringLiteral("mm/dd/yy, such as 03/16/98");
}

}  // namespace

std::optional<QVariant> parseTyped(const TypedInput& input, const QString& raw, bool pictureFilled,
                                   QString* error) {
    QString text = raw.trimmed();
    if (!input.picture.isEmpty() && !pictureFilled) {
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (!digits.isEmpty()) {
            *error = QStringLiteral("%1 expects a date as %2.").arg(input.caption, datePictureInWords(input.picture));
            return std::nullopt;
        }
        text.clear();
    }
    if (text.isEmpty())
        return QVariant();
    switch (input.type) {
    case model::FieldType::Alpha: return QVariant(raw);
    case model::FieldType::Date:
        if (auto d = DateVal(text))
            return QVariant(*d);
        *error = QStringLiteral("%1 expects a date as %2.").arg(input.caption, datePictureInWords(input.picture));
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
        if (auto n = NumVal(text))
            return QVariant(*n);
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
