#include "rules/service_time.h"

#include <algorithm>

namespace salary::rules {

namespace {

// The month anniversary that lies the given number of months after entry.
Date Anniversary(Date eod, int monthsAfter)
{
    using namespace std::chrono;
    const year_month ym = eod.year() / eod.month() + months{monthsAfter};
    return ym / std::min(eod.day(), (ym / last).day());
}

} // namespace

ServiceTime CalcServiceTime(Date eod, Date today)
{
    using namespace std::chrono;
    if (eod > today)
        return {};

    // The anniversary in today's month, or the one before when that is still to come.
    int completed = (static_cast<int>(today.year()) - static_cast<int>(eod.year())) * 12 +
                    (static_cast<int>(static_cast<unsigned>(today.month())) -
                     static_cast<int>(static_cast<unsigned>(eod.month())));
    if (Anniversary(eod, completed) > today)
        --completed;

    const Date lastAnniversary = Anniversary(eod, completed);
    return {completed / 12, completed % 12,
            static_cast<int>((sys_days{today} - sys_days{lastAnniversary}).count()) + 1};
}

} // namespace salary::rules
