#pragma once

#include <chrono>
#include <optional>

namespace salary::rules {

using Date = std::chrono::year_month_day;

// The fiscal year runs from October 1 to September 30. The pay totals read the
// salary history from January 1 of the year the fiscal year starts in.
struct FiscalYear {
    Date FiscalStart;
    Date FiscalStop;
    Date HistoryWindowStart;
};

constexpr FiscalYear FiscalYearOf(Date d)
{
    using namespace std::chrono;
    const year startYear = d.month() >= October ? d.year() : d.year() - years{1};
    return {startYear / October / 1, (startYear + years{1}) / September / 30, startYear / January / 1};
}

constexpr Date DayBefore(Date d)
{
    return Date{std::chrono::sys_days{d} - std::chrono::days{1}};
}

constexpr bool IsWorkday(Date d)
{
    using namespace std::chrono;
    const weekday w{sys_days{d}};
    return w != Saturday && w != Sunday;
}

namespace detail {

// Workdays from a fixed Monday up to, not including, d; negative before it.
// Every whole week holds five, and a partial week starts with its five.
constexpr long long WorkdaysBefore(std::chrono::sys_days d)
{
    using namespace std::chrono;
    constexpr sys_days monday = sys_days{1970y / January / 5};
    const long long n = (d - monday).count();
    const long long weeks = n >= 0 ? n / 7 : -((-n + 6) / 7);
    const long long rest = n - 7 * weeks;
    return 5 * weeks + (rest < 5 ? rest : 5);
}

} // namespace detail

// Workdays (Monday to Friday, no holidays) from first to last, both included.
constexpr int CountWorkdays(Date first, Date last)
{
    using namespace std::chrono;
    if (first > last)
        return 0;
    return static_cast<int>(detail::WorkdaysBefore(sys_days{last} + days{1}) -
                            detail::WorkdaysBefore(sys_days{first}));
}

// The date named by the three numbers, or nothing when they name no calendar day.
constexpr std::optional<Date> MakeDate(int month, int day, int year)
{
    using namespace std::chrono;
    if (month < 1 || month > 12 || day < 1 || day > 31 ||
        year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max()))
        return std::nullopt;
    const Date d{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                 std::chrono::day{static_cast<unsigned>(day)}};
    if (!d.ok())
        return std::nullopt;
    return d;
}

} // namespace salary::rules
