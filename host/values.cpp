#include "values.h"

#include "services.h"

#include "rules/money.h"

#include <QLocale>

#include <cmath>

namespace salary::host {
namespace {

// Group separators may stand only between groups of three digits of the whole part:
// "1,234.5" in en_US, "1.234,5" in de_DE. So the other convention's decimal
// separator, as in "2,5" under en_US, is no number rather than 25.
bool groupedByThrees(const QString& number, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    QString whole = number;
    const qsizetype point = whole.indexOf(locale.decimalPoint());
    if (point >= 0) {
        if (whole.indexOf(group, point) >= 0)
            return false;
        whole.truncate(point);
    }
    const qsizetype exponent = whole.indexOf(locale.exponential(), 0, Qt::CaseInsensitive);
    if (exponent >= 0) {
        if (whole.indexOf(group, exponent) >= 0)
            return false;
        whole.truncate(exponent);
    }
    for (const QString& sign : {locale.negativeSign(), locale.positiveSign()})
        if (whole.startsWith(sign))
            whole.remove(0, sign.size());
    if (!whole.contains(group))
        return true;
    const QStringList groups = whole.split(group);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype digits = groups[i].size();
        if (i == 0 ? digits < 1 || digits > 3 : digits != 3)
            return false;
    }
    return true;
}

// Where the locale groups digits with a space of some kind, people type whichever
// space their keyboard gives: an ordinary, a no-break or a narrow no-break one.
QString withLocaleGroupSpaces(QString text, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    if (group.size() != 1 || !group[0].isSpace())
        return text;
    for (QChar& c : text)
        if (c == u' ' || c == QChar(0x00a0) || c == QChar(0x202f))
            c = group[0];
    return text;
}

}  // namespace

std::optional<double> NumVal(const QString& text) {
    QLocale locale;
    QString t = text.trimmed();
    // Amounts may come back as the currency format shows them: "($5.00)" is -5.
    const bool inParentheses = t.startsWith('(') && t.endsWith(')');
    if (inParentheses)
        t = t.mid(1, t.size() - 2);
    t.remove(locale.currencySymbol());
    t = withLocaleGroupSpaces(t.trimmed(), locale);
    if (!groupedByThrees(t, locale))
        return std::nullopt;
    t.remove(locale.groupSeparator());
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = locale.toDouble(t, &ok);
    if (ok && std::isfinite(d) && !(inParentheses && d < 0))
        return inParentheses ? -d : d;
    return std::nullopt;
}

std::optional<QDate> DateVal(const QString& text, TwoDigitYear rule) {
    return model::DateVal(text, services().Today(), rule);
}

QString typedNumberExample(const QLocale& locale) { return locale.toString(1234.56, 'f', 2); }

QString StrVal(double number) { return QString::number(number, 'g', 15); }

double round(double value, int places) { return rules::RoundDecimal(value, places); }

}  // namespace salary::host
