#pragma once

#include "model/pay_schedule_rows.h"
#include "model/store.h"
#include "rules/pay_schedule.h"

#include <QString>

#include <optional>
#include <vector>

namespace salary::calc {

// The pay schedule as the store keeps it, and back.
std::vector<model::PayScheduleEntry> entriesOf(const rules::PaySchedule& schedule);
// Empty, with *error naming the first row at fault, when the stored rows make no schedule.
std::optional<rules::PaySchedule> scheduleOf(const std::vector<model::PayScheduleEntry>& entries, QString* error);
// The store's schedule; empty with *error set when it cannot be read or taken.
std::optional<rules::PaySchedule> storedSchedule(const model::Store& store, QString* error);

}  // namespace salary::calc
