#pragma once

#include <QString>
#include <QVariant>

namespace salary::model::postgres {

// A PostgreSQL array literal of count values, stride apart from first, for one bound
// parameter. Doubles in their shortest text that reads back as the same double.
QString arrayLiteral(const QVariant* first, qsizetype count, qsizetype stride = 1);

}  // namespace salary::model::postgres
