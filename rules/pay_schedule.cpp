/*
 * Checks pay rows, puts them in order and finds the one that applies to a grade, step and day.
 * Grade text goes through GradeKey both when a schedule is built and when it is searched, so "7"
 * and "07" meet at one key. Make turns down the whole set if one row has a problem; otherwise it
 * fills rows_ and keys_ side by side in sorted order, which the binary search in InForce relies
 * on. EffectiveOn narrows InForce's answer to an exact day.
 */
#include "pay_schedule.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace salary::rules {
namespace {

constexpr std::size_t kMaxGradeLength = 2;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view Trimmed(std::string_view text)
{
    // Only the space character is trimmed; a tab stays and makes the grade or step invalid.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Rows in order of grade key, step and day; the key found once for each row.
struct Keyed {
    std::string Key;
    PayScheduleRow Row;
};

// The tuple holds the key by reference, so it must not outlive the string passed in; use it only
// within one comparison.
std::tuple<const std::string&, int, Date> Order(const std::string& key, int step, Date day) { return {key, step, day}; }

}  // namespace

std::string_view ScheduleFaultText(ScheduleFault fault)
{
    switch (fault) {
    case ScheduleFault::BadGrade: return "the grade is not one or two letters or digits";
    case ScheduleFault::StepOutOfRange: return "the step is not a number from 0 to 99";
    case ScheduleFault::NegativeRate: return "the annual rate is negative";
    case ScheduleFault::WaitingWeeksOutOfRange: return "the waiting weeks are not a number from 0 to 520";
    case ScheduleFault::Repeated: return "the grade, step and effective date are given twice";
    }
    return {};
}

std::string GradeKey(std::string_view grade)
{
    const std::string_view text = Trimmed(grade);
    if (text.empty() || text.size() > kMaxGradeLength ||
        !std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiDigit(c) || IsAsciiLetter(c); }))
        return {};
    // Digits alone lose their leading zeros: "07" becomes "7" and "00" becomes "0", since an empty
    // result means no grade. A mixed grade such as "0A" keeps its zero.
    if (std::all_of(text.begin(), text.end(), IsAsciiDigit)) {
        const auto first = text.find_first_not_of('0');
        return first == std::string_view::npos ? std::string("0") : std::string(text.substr(first));
    }
    std::string key(text);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

std::optional<int> StepNumber(std::string_view text)
{
    const std::string_view digits = Trimmed(text);
    // Two digits at most keep the result within kMaxStep. A sign is not a digit, so "-1" is
    // refused.
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        return std::nullopt;
    int step = 0;
    for (char c : digits)
        step = step * 10 + (c - '0');
    return step;
}

std::string StepText(int step, std::string_view replaced)
{
    // The width is a minimum: step 4 after " 03" gives "04", and step 10 after "9" gives "10",
    // uncut.
    std::string text = std::to_string(step);
    if (text.size() < Trimmed(replaced).size())
        text.insert(0, Trimmed(replaced).size() - text.size(), '0');
    return text;
}

std::optional<PaySchedule> PaySchedule::Make(std::vector<PayScheduleRow> rows, std::vector<ScheduleProblem>* problems)
{
    std::vector<ScheduleProblem> unasked;  // a caller that needs only whether it is sound
    if (!problems)
        problems = &unasked;
    problems->clear();
    // Holds the first row with each grade, step and day. try_emplace leaves that entry alone, so a
    // third copy also points to the first.
    std::map<std::tuple<std::string, int, Date>, std::size_t> seen;
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PayScheduleRow& row = rows[i];
        std::string key = GradeKey(row.Grade);
        if (key.empty())
            problems->push_back({i, ScheduleFault::BadGrade, 0});
        if (row.Step < 0 || row.Step > kMaxStep)
            problems->push_back({i, ScheduleFault::StepOutOfRange, 0});
        if (row.AnnualCents < 0)
            problems->push_back({i, ScheduleFault::NegativeRate, 0});
        if (row.WaitingWeeks < 0 || row.WaitingWeeks > kMaxWaitingWeeks)
            problems->push_back({i, ScheduleFault::WaitingWeeksOutOfRange, 0});
        // Rows with a bad grade share the empty key and would otherwise be reported as repeats of
        // each other.
        if (!key.empty()) {
            const auto [at, added] = seen.try_emplace({key, row.Step, row.Effective}, i);
            if (!added)
                problems->push_back({i, ScheduleFault::Repeated, at->second});
        }
        keyed.push_back({std::move(key), row});
    }
    if (!problems->empty())
        return std::nullopt;
    // No two rows compare equal once repeats are refused, so the order does not depend on how the
    // rows were given.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return Order(a.Key, a.Row.Step, a.Row.Effective) < Order(b.Key, b.Row.Step, b.Row.Effective);
    });
    PaySchedule schedule;
    schedule.rows_.reserve(keyed.size());
    schedule.keys_.reserve(keyed.size());
    for (Keyed& k : keyed) {
        schedule.rows_.push_back(std::move(k.Row));
        schedule.keys_.push_back(std::move(k.Key));
    }
    return schedule;
}

const PayScheduleRow* PaySchedule::InForce(std::string_view grade, int step, Date day) const
{
    const std::string key = GradeKey(grade);
    if (key.empty())
        return nullptr;
    // The first row after the day, and the one before it if it is of the same grade and step.
    std::size_t lo = 0, hi = rows_.size();
    // Rows before lo are on or before the target, rows from hi on are after it. With rows
    // effective 2023-01-01 and 2024-01-01, asking for 2023-06-01 stops lo at the second, and the
    // first is the answer.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (Order(keys_[mid], rows_[mid].Step, rows_[mid].Effective) <= Order(key, step, day))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0 || keys_[lo - 1] != key || rows_[lo - 1].Step != step)
        return nullptr;
    // Points into rows_, so it is good only while this schedule lives unchanged.
    return &rows_[lo - 1];
}

const PayScheduleRow* PaySchedule::EffectiveOn(std::string_view grade, int step, Date day) const
{
    // A row effective on the day itself is the latest one on or before it, so InForce finds it if
    // it exists.
    const PayScheduleRow* row = InForce(grade, step, day);
    return row && row->Effective == day ? row : nullptr;
}

}  // namespace salary::rules
