#pragma once

#include "recompute.h"

#include <QTextStream>

#include <memory>

namespace salary::app {

// Writes recompute's results as they come, employee by employee.
class RecomputeReport {
public:
    virtual ~RecomputeReport() = default;
    virtual void begin(const QDate& asOf) = 0;
    virtual void add(const calc::EmployeeCalc& e) = 0;
    virtual void end() = 0;
};

// One JSON document: {"as_of": ..., "employees": [...]}, null for a value not computed.
std::unique_ptr<RecomputeReport> jsonReport(QTextStream& out);
// A table for people: one line per employee, one indented line per history row.
std::unique_ptr<RecomputeReport> tableReport(QTextStream& out);

}  // namespace salary::app
