#pragma once

#include <QString>

#include <functional>

namespace salary::exchange {

// Told before each step what comes next, as step of steps; false stops the command
// with nothing imported or written.
using Progress = std::function<bool(int step, int steps, const QString& next)>;
// Told as rows go by: how many so far, and what part of the whole is done, from 0 to 1.
using RowProgress = std::function<void(qint64 rows, double done)>;

}  // namespace salary::exchange
