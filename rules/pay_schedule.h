#pragma once

#include "rules/calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salary::rules {

// What each pay grade and step pays from a day on. A grade is one or two letters or
// digits, as PAY_GRADE holds it; grades compare with spaces around them and letter
// case ignored, and a grade of digits alone by its number ("07" is grade 7). A step
// is a number from 0 to 99, as PAY_STEP holds it in one or two digits.
inline constexpr int kMaxStep = 99;
inline constexpr int kMaxWaitingWeeks = 520;  // ten years

struct PayScheduleRow {
    std::string Grade;
    int Step = 0;
    Date Effective;                 // the rate is paid from this day on, until a later row of the grade and step
    std::int64_t AnnualCents = 0;   // the year's salary, in cents
    int WaitingWeeks = 0;           // at this step before the next one falls due; 0: no next step (see step_increase.h)
    friend bool operator==(const PayScheduleRow&, const PayScheduleRow&) = default;
};

// Why a row cannot be part of a schedule.
enum class ScheduleFault { BadGrade, StepOutOfRange, NegativeRate, WaitingWeeksOutOfRange, Repeated };

struct ScheduleProblem {
    std::size_t Row = 0;        // position in the rows given
    ScheduleFault Fault = ScheduleFault::BadGrade;
    std::size_t FirstRow = 0;   // Repeated: the earlier row with the same grade, step and effective day
    friend bool operator==(const ScheduleProblem&, const ScheduleProblem&) = default;
};

// A sentence naming what is wrong, for a message that names the row.
std::string_view ScheduleFaultText(ScheduleFault fault);

class PaySchedule {
public:
    PaySchedule() = default;  // pays nothing

    // The schedule of the rows, given in any order; empty, with every row's problems in
    // row order, when one of them cannot be taken.
    static std::optional<PaySchedule> Make(std::vector<PayScheduleRow> rows, std::vector<ScheduleProblem>* problems);

    // By grade, step and effective day.
    const std::vector<PayScheduleRow>& Rows() const { return rows_; }

    // The row whose rate the grade and step pay on the day: the latest one effective
    // on or before it; null when none is.
    const PayScheduleRow* InForce(std::string_view grade, int step, Date day) const;

    // The row of the grade and step that takes effect on exactly that day, or null.
    const PayScheduleRow* EffectiveOn(std::string_view grade, int step, Date day) const;

    friend bool operator==(const PaySchedule&, const PaySchedule&) = default;

private:
    std::vector<PayScheduleRow> rows_;
    std::vector<std::string> keys_;  // GradeKey of each row
};

// The grade as schedules compare it: trimmed, upper case, digits without leading
// zeros. Empty when the text is no grade.
std::string GradeKey(std::string_view grade);

// The step that PAY_STEP's text names: one or two digits, spaces around them allowed.
std::optional<int> StepNumber(std::string_view text);

// A step as PAY_STEP holds it, as wide as the text it replaces: step 4 after "03"
// is "04", after "3" it is "4".
std::string StepText(int step, std::string_view replaced);

}  // namespace salary::rules
