/*
 * Passes both conversions on to the model's date helpers, unchanged.
 */
#include "days.h"

#include "model/date_values.h"

namespace salary::calc {

rules::Date rulesDay(const QDate& day) { return model::toYmd(day); }
QDate qtDay(const rules::Date& day) { return model::fromYmd(day); }

}  // namespace salary::calc
