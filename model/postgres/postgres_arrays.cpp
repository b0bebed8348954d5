/*
 * Writes a strided run of QVariants as one PostgreSQL array literal: numbers bare, nulls as the
 * word NULL, other types as quoted text.
 */
#include "postgres_arrays.h"

#include <QLocale>

namespace salary::model::postgres {

QString arrayLiteral(const QVariant* first, qsizetype count, qsizetype stride) {
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(',');
        const QVariant& v = first[i * stride];
        if (v.isNull()) {
            text += QStringLiteral("NULL");
        } else if (v.typeId() == QMetaType::Double) {
            text += QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            text += QString::number(v.toLongLong());
        } else {
            QString s = v.toString();
            s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            text += QLatin1Char('"') + s + QLatin1Char('"');
        }
    }
    return text + QLatin1Char('}');
}

}  // namespace salary::model::postgres
