#pragma once

#include "amounts.h"
#include "named_amounts.h"
#include "progress.h"

#include "calc/cost_over_days.h"
#include "model/store.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace salary::reports {

// How deep the cost report's rows go: totals per fund; per program within each fund;
// per organisation within each program; or per employee within each organisation.
enum class CostDepth { Fund, Program, Org, Employee };
std::optional<CostDepth> costDepthNamed(const QString& name);  // fund, program, org, employee
QString costDepthName(CostDepth depth);

// A stretch of the report's days whose cost each line shows apart: the days to the
// report's day and those projected after it, or a month.
struct CostPart {
    QDate first, last;  // first after last: no day of the report lies in it
};

// What a line has cost.
struct CostAmounts {
    Amounts paid;                // over the report's days
    std::vector<Amounts> parts;  // one per CostReport::parts, adding up to paid
    Amounts previous;            // the year before over the same days, when compared
    bool isZero() const;
    CostAmounts& operator+=(const CostAmounts& more);
};

struct CostLine {
    // A row at the report's depth, a subtotal of the level above it, or the grand total.
    enum class Kind { Row, Subtotal, Total };
    Kind kind = Kind::Row;
    CostDepth level = CostDepth::Fund;  // for a subtotal: the level it closes
    QString fund, program, org, employee;  // the codes down to the line's level, trimmed; blank for spaces
    CostAmounts cost;
};

struct CostSums;

// The lines of a cost report in code order, each level's subtotal after its rows, the
// total last; made as they are read, as often as they are read, from sums that stay
// small in memory however large the office.
class CostLines {
public:
    CostLines() = default;
    CostLines(std::shared_ptr<const CostSums> sums, CostDepth depth, const CostAmounts& total)
        : sums_(std::move(sums)), depth_(depth), total_(total) {}

    using Take = std::function<bool(const CostLine&)>;
    // False when take stops (*error empty) or the sums cannot be read back (*error set).
    bool forEach(const Take& take, QString* error) const;

private:
    std::shared_ptr<const CostSums> sums_;
    CostDepth depth_ = CostDepth::Fund;
    CostAmounts total_;
};

// Which of the rows a report keeps: those whose code, trimmed, is the one given
// (trimmed; spaces keep the blank code), for each code given.
struct CostBranch {
    std::optional<QString> fund, program, org;
    bool any() const { return fund || program || org; }
};

// What a cost report covers. The days first to last lie in one fiscal year; those
// after `through` are projected at the rates in force, counting history rows dated
// ahead, known separations and the due increases dueOf gives.
struct CostRequest {
    QDate first, last;
    QDate through;  // the report's day: the last day whose cost is not a projection
    CostDepth depth = CostDepth::Fund;
    bool byMonth = false;  // the twelve months as parts; else, when projected, to the day and after it
    bool compare = false;  // the year before over the same days
    CostBranch branch;
    // The increases a pay schedule brings due to an employee between two days, both
    // included (the fiscal year's first day and the last day reported, so that one due
    // before the days reported sets their rate), beyond what its history holds; reads
    // the employee's rows as read with dueReads after the report's own fields. None
    // when not set.
    std::function<calc::DueIncreases(const model::EmployeeRows&, const QDate& first, const QDate& last)> dueOf;
    model::BatchFields dueReads;

    // The whole fiscal year of day up to it, as the report has always been made.
    static CostRequest yearTo(const QDate& day, CostDepth depth);
};

// How the stored results of every employee meet the report's grand total. The control
// total is the sum of every employee's stored TotalPay + TotalNet; it equals the grand
// total plus the other five amounts:
//   the stored totals of employees without history rows, which no line holds;
//   for employees whose stored results are not those of the report's day, stored less
//   what the calculation gives for it;
//   the cost to the day of history rows outside the branch kept;
//   the cost to the day of the days not reported (before a range), less the projected
//   cost of the days after it.
struct CostReconciliation {
    QDate day;  // the results' day: the report's day, within the fiscal year reported
    qint64 employeesRead = 0;
    qint64 employeesWithCost = 0;
    qint64 rowsWithoutCodes = 0;  // history rows with a blank Fund_Code, Program_Code or Org_Code
    Amounts rowsWithoutCodesPaid;  // their part of the grand total
    std::int64_t controlTotal = 0;
    std::int64_t withoutHistory = 0;
    std::int64_t storedNotForTheDay = 0;
    std::int64_t otherBranches = 0;
    std::int64_t otherDays = 0;
    // stored: their stored TotalPay + TotalNet; computed unused.
    std::shared_ptr<const NamedAmountsList> employeesWithoutHistory;
    // stored, and computed for the day.
    std::shared_ptr<const NamedAmountsList> employeesNotForTheDay;
};

// What days of one fiscal year have cost: what each history row paid in them, as the
// one calculation hands it out, summed by Fund_Code, Program_Code and Org_Code of the
// row. Rows that paid nothing make no line.
struct CostReport {
    QDate asOf;  // the report's day (its last day when it is not a projection)
    QDate fiscalStart, fiscalStop;
    QDate first, last;   // the days reported
    bool projection = false;  // days after asOf are reported
    bool byMonth = false;
    std::vector<CostPart> parts;
    bool compare = false;
    QDate previousFirst, previousLast;
    CostBranch branch;
    CostDepth depth = CostDepth::Fund;
    qint64 employees = 0;  // read
    CostLines lines;
    CostAmounts total;
    CostReconciliation reconciliation;
};

// The same days of the year before: February 29 is February 28.
QDate yearBefore(const QDate& day);
// October 1 and September 30 of the fiscal year of day.
QDate fiscalStartOf(const QDate& day);
QDate fiscalStopOf(const QDate& day);
// Why first to last are not days a cost report can cover (empty when they are): they
// run backwards, or cross from a September 30 to an October 1.
QString costDaysFault(const QDate& first, const QDate& last);

// Sets request's dueOf and dueReads to the step increases the store's pay schedule
// brings due after request->through, up to the last day reported, when the store
// holds schedule rows; leaves them as they are when it holds none. False with *error
// set when the schedule cannot be read or taken.
bool projectStoredStepIncreases(const model::Store& store, CostRequest* request, QString* error);

// Reads every employee once, a page at a time. False with *error set when a read fails,
// the sums cannot be set aside or progress cancels.
bool buildCostReport(model::Store& store, const CostRequest& request, CostReport* report, QString* error,
                     const Progress& progress = {});

}  // namespace salary::reports
