#pragma once

#include "amounts.h"
#include "progress.h"

#include "model/store.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace salary::reports {

// How deep the cost report's rows go: totals per fund; per program within each fund;
// per organisation within each program; or per employee within each organisation.
enum class CostDepth { Fund, Program, Org, Employee };
std::optional<CostDepth> costDepthNamed(const QString& name);  // fund, program, org, employee
QString costDepthName(CostDepth depth);

struct CostLine {
    // A row at the report's depth, a subtotal of the level above it, or the grand total.
    enum class Kind { Row, Subtotal, Total };
    Kind kind = Kind::Row;
    CostDepth level = CostDepth::Fund;  // for a subtotal: the level it closes
    QString fund, program, org, employee;  // the codes down to the line's level, blank as stored
    Amounts paid;
};

struct CostSums;

// The lines of a cost report in code order, each level's subtotal after its rows, the
// total last; made as they are read, as often as they are read, from sums that stay
// small in memory however large the office.
class CostLines {
public:
    CostLines() = default;
    CostLines(std::shared_ptr<const CostSums> sums, CostDepth depth, const Amounts& total)
        : sums_(std::move(sums)), depth_(depth), total_(total) {}

    using Take = std::function<bool(const CostLine&)>;
    // False when take stops (*error empty) or the sums cannot be read back (*error set).
    bool forEach(const Take& take, QString* error) const;

private:
    std::shared_ptr<const CostSums> sums_;
    CostDepth depth_ = CostDepth::Fund;
    Amounts total_;
};

// What the fiscal year of asOf has cost up to asOf: what each history row paid in it,
// as the one calculation hands it out, summed by Fund_Code, Program_Code and Org_Code
// of the row. Rows that paid nothing in the year make no line.
struct CostReport {
    QDate asOf;
    QDate fiscalStart, fiscalStop;
    CostDepth depth = CostDepth::Fund;
    qint64 employees = 0;  // read
    CostLines lines;
    Amounts total;
};

// Reads every employee once, a page at a time. False with *error set when a read fails,
// the sums cannot be set aside or progress cancels.
bool buildCostReport(model::Store& store, const QDate& asOf, CostDepth depth, CostReport* report, QString* error,
                     const Progress& progress = {});

}  // namespace salary::reports
