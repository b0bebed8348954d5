#pragma once

// A small pay schedule for the tests of its rules: grade 07 with a raise of step 2 in
// 2024 and a top step 4, grade GS up to step 99.

#include "rules/pay_schedule.h"

#include <stdexcept>

namespace salary::rules::testing {

inline PaySchedule SmallSchedule()
{
    using namespace std::chrono;
    std::vector<ScheduleProblem> problems;
    auto schedule = PaySchedule::Make(
        {
            {"07", 1, 2020y / January / 5, 4000000, 52},
            {"07", 2, 2024y / January / 7, 4300000, 52},
            {"07", 2, 2020y / January / 5, 4100000, 52},
            {"07", 3, 2020y / January / 5, 4200000, 104},
            {"07", 4, 2020y / January / 5, 4350055, 0},
            {"GS", 98, 2020y / January / 5, 9800000, 52},
            {"GS", 99, 2020y / January / 5, 9900000, 52},
        },
        &problems);
    if (!schedule)
        throw std::logic_error("the test schedule does not hold");
    return *schedule;
}

}  // namespace salary::rules::testing
