#include "rules/paid_days.h"

#include <algorithm>

namespace salary::rules {

PaidDays PaidDaysOf(std::optional<Date> dos, Date today)
{
    // Today never lies after FiscalStop, so neither does the closing date.
    return {FiscalYearOf(today).FiscalStart, dos ? std::min(*dos, today) : today};
}

} // namespace salary::rules
