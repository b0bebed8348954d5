#pragma once

#include "record.h"

#include <QString>

#include <optional>

namespace salary::model {

// Whether a record may be written: one value per field, each fitting its field, and
// a NAME that is not blank. nullopt when it may, else the message for the user.
std::optional<QString> checkRecord(const Record& record);

}  // namespace salary::model
