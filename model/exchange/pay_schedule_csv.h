#pragma once

#include "rules/pay_schedule.h"

#include <QIODevice>
#include <QStringList>

#include <optional>

namespace salary::exchange {

// A pay schedule file: UTF-8 CSV (comma, semicolon or tab between cells, as its
// header line shows), a header row naming these five columns in any order (letter
// case, and a space for the underscore, do not matter), then one row per grade, step
// and effective date:
//   grade           one or two letters or digits, as PAY_GRADE holds them
//   step            a whole number from 0 to 99
//   effective_date  YYYY-MM-DD, the first day the rate is paid
//   annual_rate     the year's salary: digits, a point and at most two decimals
//   waiting_weeks   a whole number from 0 to 520; 0 marks the grade's top step
inline constexpr const char* kScheduleColumns[] = {"grade", "step", "effective_date", "annual_rate", "waiting_weeks"};

// The schedule the file holds; empty, with one message for each fault (naming its
// line and column, the line counted from 1 with the header), when it holds any.
std::optional<rules::PaySchedule> readPaySchedule(QIODevice& file, QStringList* errors);

}  // namespace salary::exchange
