/*
 * Prepares values from files for use in messages: it decides which may be quoted, cuts long ones
 * and escapes control characters.
 */
#include "message_values.h"

namespace salary::exchange {
namespace {

constexpr qsizetype kLongestShownValue = 60;

}  // namespace

QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A tab, for example, becomes \x09.
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool valueMayBeShown(model::TableId table, int field) { return table != model::TableId::Salpers || field == 0; }

QString shownValue(const QString& value) {
    // Cutting before escaping keeps an escape from being split.
    const QString cut = value.size() > kLongestShownValue ? value.left(kLongestShownValue) + u'…' : value;
    return QStringLiteral(" (value \"%1\")").arg(printable(cut));
}

}  // namespace salary::exchange
