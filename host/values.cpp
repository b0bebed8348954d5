#include "values.h"

#include <QLocale>

#include <cmath>

namespace salary::host {

std::optional<double> NumVal(const QString& text) {
    const QLocale locale;
    QString t = text.trimmed();
    t.remove(locale.currencySymbol());
    t.remove(locale.groupSeparator());
    t = t.trimmed();
    bool ok = false;
    const double d = locale.toDouble(t, &ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

QString StrVal(double number) { return QString::number(number, 'g', 15); }

double round(double value, int places) {
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

}  // namespace salary::host
