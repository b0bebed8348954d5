#pragma once

#include "model/store.h"

#include <QString>

#include <optional>

namespace salary::host {

// The first employee, in NAME order, whose name starts with prefix without regard to
// letter case; with after, the first such employee after that name. Answered by
// range reads of the NAME key alone: each read skips to the next name that could
// still match, so the answer never depends on how many employees there are between
// hits. Empty when there is none (or the prefix is empty).
std::optional<QString> findEmployeeByPrefix(const model::Store& store, const QString& prefix,
                                            const std::optional<QString>& after = std::nullopt);

}  // namespace salary::host
