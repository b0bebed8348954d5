#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace salary::model {

// The pay schedule's table: what each grade and step pays from a day on, and how
// long an employee waits at the step for the next one (see rules/step_increase.h).
// Keyed by grade, step and effective day.
inline constexpr const char* kPayScheduleTable = "SALSCHED";
inline constexpr std::array<const char*, 5> kPayScheduleColumns{"GRADE", "STEP", "EFFECTIVE_DATE", "ANNUAL_RATE",
                                                                "WAITING_WEEKS"};
inline constexpr int kPayScheduleGradeSize = 2;

// One row as stored; the rate in whole cents.
struct PayScheduleEntry {
    QString grade;
    int step = 0;
    QDate effective;
    qint64 annualCents = 0;
    int waitingWeeks = 0;
    bool operator==(const PayScheduleEntry&) const = default;
};

}  // namespace salary::model
