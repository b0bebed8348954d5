#pragma once

#include "rules/calendar.h"

#include <QDate>

namespace salary::calc {

// A day of the forms and the commands as the rules count it, and back: the one
// conversion the stored dates go through too.
rules::Date rulesDay(const QDate& day);
QDate qtDay(const rules::Date& day);

}  // namespace salary::calc
