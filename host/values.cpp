#include "values.h"

#include "rules/money.h"

#include <QLocale>

#include <cmath>

namespace salary::host {

std::optional<double> NumVal(const QString& text) {
    const QLocale locale;
    QString t = text.trimmed();
    // Amounts may come back as the currency format shows them: "($5.00)" is -5.
    const bool inParentheses = t.startsWith('(') && t.endsWith(')');
    if (inParentheses)
        t = t.mid(1, t.size() - 2);
    t.remove(locale.currencySymbol());
    t.remove(locale.groupSeparator());
    t = t.trimmed();
    bool ok = false;
    const double d = locale.toDouble(t, &ok);
    if (ok && std::isfinite(d) && !(inParentheses && d < 0))
        return inParentheses ? -d : d;
    return std::nullopt;
}

QString StrVal(double number) { return QString::number(number, 'g', 15); }

double round(double value, int places) { return rules::RoundDecimal(value, places); }

}  // namespace salary::host
