/*
 * Writes a day in the locale's short format; the yyyy check keeps a four-digit year from being
 * doubled.
 */
#include "page_document.h"

namespace salary::reports {

QString dateText(const QDate& date, const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

}  // namespace salary::reports
