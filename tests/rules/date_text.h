#pragma once

// Readable dates for failure messages of table-driven tests.

#include "rules/calendar.h"

#include <optional>
#include <string>

namespace salary::rules::testing {

inline std::string DateText(std::optional<Date> d)
{
    if (!d)
        return "blank";
    return std::to_string(static_cast<int>(d->year())) + "-" +
           std::to_string(static_cast<unsigned>(d->month())) + "-" +
           std::to_string(static_cast<unsigned>(d->day()));
}

} // namespace salary::rules::testing
