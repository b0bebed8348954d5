#pragma once

#include <QtGlobal>

#include <functional>

namespace salary::reports {

// Called after each page of employees a report reads, with how many have been read;
// false cancels the report.
using Progress = std::function<bool(qint64 done, qint64 of)>;

}  // namespace salary::reports
