/*
 * Turns an employee's rows into work-year, service-time and pay results, and back into the lists
 * the store writes. Values travel as plain lists without names: fields() fixes their order, at()
 * finds each position once, and the functions that read or write rows index through it. Calculate
 * computes results afresh from the inputs, StoredCalc rebuilds the same structure from results
 * already stored, and resultsOf lays a calculation out for writing. The rules themselves live in
 * the rules functions called here; this code only picks their inputs and places their outputs.
 */
#include "employee_calc.h"

#include "model/date_values.h"
#include "rules/award.h"
#include "rules/fiscal_pay.h"
#include "rules/service_time.h"
#include "rules/work_year.h"

namespace salary::calc {
namespace {

using model::dayOf;
using model::numberOf;

// Where each value read and written stands in the lists of fields(), found there by
// name once.
struct Positions {
    // Each position counts within its own list, so equal numbers in different groups mean
    // different fields: netPay1, eod and date are all 0.
    qsizetype netPay1, netPay2, startDate;                                  // salary
    qsizetype eod, dos;                                                     // salpers
    qsizetype date, perDay, award;                                          // salhist
    qsizetype workYearCalc, workYear, workMonth, workDay, totalPay, totalNet;  // salaryResults
    qsizetype totalPaid;                                                    // salhistResults
};

const Positions& at() {
    // Built on the first call from fields(), which must therefore never call at() itself, or the
    // two initialisations would wait on each other.
    static const Positions positions = [] {
        using model::positionIn;
        const model::BatchFields& f = fields();
        return Positions{positionIn(f.salary, "Net_Pay1"),
                         positionIn(f.salary, "Net_Pay2"),
                         positionIn(f.salary, "Start_Date"),
                         positionIn(f.salpers, "EOD"),
                         positionIn(f.salpers, "DOS"),
                         positionIn(f.salhist, "Date_History"),
                         positionIn(f.salhist, "PerDay"),
                         positionIn(f.salhist, "Award_Amount"),
                         positionIn(f.salaryResults, "WorkYearCalc"),
                         positionIn(f.salaryResults, "WorkYear"),
                         positionIn(f.salaryResults, "WorkMonth"),
                         positionIn(f.salaryResults, "WorkDay"),
                         positionIn(f.salaryResults, "TotalPay"),
                         positionIn(f.salaryResults, "TotalNet"),
                         positionIn(f.salhistResults, "Total_Paid")};
    }();
    return positions;
}

// An empty result becomes a null QVariant, not 0, so a value that was not computed stays distinct
// from a computed zero.
QVariant stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// The flags are bits: with which = 5, WorkYearFraction (1) and PayTotals (4) run, while 5 & 2 is 0
// and ServiceTime is skipped.
bool runs(Calculations which, Calculations c) { return (which & c) != 0; }

}  // namespace

const model::BatchFields& fields() {
    // A name added here needs a member in Positions and an entry in at(), in matching order,
    // before the calculations can use it.
    static const model::BatchFields batch{{"Net_Pay1", "Net_Pay2", "Start_Date"},
                                          {"EOD", "DOS"},
                                          {"Date_History", "PerDay", "Award_Amount"},
                                          {"WorkYearCalc", "WorkYear", "WorkMonth", "WorkDay", "TotalPay", "TotalNet"},
                                          {"Total_Paid"}};
    return batch;
}

// The salary and personal lists are empty here, so rows read this way suit StoredCalc but not
// Calculate, which indexes into both. Date_History is at position 0, so first(0 + 1) keeps that
// one field.
const model::BatchFields& storedFields() {
    // The history's fields up to Date_History, as fields() has them, so that the date
    // stands where it does there and one reading serves both.
    static const model::BatchFields stored{
        {}, {}, fields().salhist.first(at().date + 1), fields().salaryResults, fields().salhistResults};
    return stored;
}

// Extra names go only at the end, which keeps the positions from at() valid for the longer rows.
// The result lists stay those of fields().
model::BatchFields fieldsAnd(const model::BatchFields& more) {
    model::BatchFields all = fields();
    all.salary += more.salary;
    all.salpers += more.salpers;
    all.salhist += more.salhist;
    return all;
}

model::EmployeeRows rowsOf(const model::Record& salary, const model::Record* personal,
                           const std::vector<model::Record>& history, const model::BatchFields& read) {
    // A missing record still gives a list of full length, filled with nulls, so that later
    // indexing by position stays in bounds for an employee with no personal row.
    const auto valuesOf = [](const model::Record* r, const QStringList& names) {
        QVariantList values;
        values.reserve(names.size());
        for (const QString& n : names)
            values.push_back(r ? r->value(n) : QVariant());
        return values;
    };
    model::EmployeeRows rows;
    rows.name = salary.name();
    rows.salary = valuesOf(&salary, read.salary);
    rows.personal = valuesOf(personal, read.salpers);
    for (const model::Record& h : history) {
        rows.history.push_back(valuesOf(&h, read.salhist));
        // Kept in step with rows.history: the same index gives a row's values and its id.
        rows.historyRowIds.push_back(h.rowId);
    }
    return rows;
}

rules::FiscalYearPayInputs PayInputsOf(const model::EmployeeRows& rows, rules::Date today) {
    const Positions& in = at();
    // Filled by position in the order FiscalYearPayInputs declares its members; the empty first
    // one is the History added below.
    rules::FiscalYearPayInputs pay{{}, numberOf(rows.salary[in.netPay1]), numberOf(rows.salary[in.netPay2]),
                                   dayOf(rows.salary[in.startDate]), dayOf(rows.personal[in.dos]), today};
    pay.History.reserve(rows.history.size());
    // Rows with a blank date or rate are passed on too. Callers match the pay results to the
    // stored rows by index, so dropping one here would charge pay to the wrong row.
    for (const QVariantList& h : rows.history)
        pay.History.push_back({dayOf(h[in.date]), numberOf(h[in.perDay]), numberOf(h[in.award])});
    return pay;
}

EmployeeCalc Calculate(const model::EmployeeRows& rows, rules::Date today, Calculations which) {
    const Positions& in = at();
    const auto eod = dayOf(rows.personal[in.eod]);
    const auto dos = dayOf(rows.personal[in.dos]);

    EmployeeCalc e;
    e.NAME = rows.name;
    e.history.reserve(rows.history.size());
    for (const QVariantList& h : rows.history) {
        const QVariant& date = h[in.date];
        // Both pay values start empty and remain so unless the pay totals run.
        e.history.push_back({date.isNull() ? std::nullopt : std::optional<QDate>(date.toDate()), std::nullopt, std::nullopt});
    }
    if (runs(which, WorkYearFraction))
        e.WorkYearCalc = rules::CalcWorkYearFraction(eod, dos, today).WorkYearCalc;
    // Without an EOD there is no day to count from, so the three service values stay empty. DOS
    // plays no part in this count, unlike in the work-year fraction above.
    if (runs(which, ServiceTime) && eod) {
        const rules::ServiceTime served = rules::CalcServiceTime(*eod, today);
        e.WorkYear = served.WorkYear;
        e.WorkMonth = served.WorkMonth;
        e.WorkDay = served.WorkDay;
    }
    // With no history the totals stay empty instead of becoming zero.
    if (runs(which, PayTotals) && !rows.history.empty()) {
        const rules::FiscalYearPay paid = rules::CalcFiscalYearPay(PayInputsOf(rows, today));
        e.TotalPay = paid.TotalPay;
        e.TotalNet = paid.TotalNet;
        for (std::size_t i = 0; i < e.history.size(); ++i) {
            // Total_Paid and Paid are read by the history's own index, so the rule must return one
            // element per row in the same order.
            e.history[i].Total_Paid = paid.Total_Paid[i];
            e.history[i].paid = paid.Paid[i];
        }
    }
    return e;
}

EmployeeCalc StoredCalc(const model::EmployeeRows& rows) {
    const Positions& in = at();
    const QVariantList& stored = rows.storedSalaryResults;
    // The stored list may be absent or shorter than the field list; a position beyond its end
    // reads as empty instead of out of bounds.
    const auto result = [&stored](qsizetype i) { return i < stored.size() ? numberOf(stored[i]) : std::nullopt; };
    EmployeeCalc e;
    e.NAME = rows.name;
    e.WorkYearCalc = result(in.workYearCalc);
    e.WorkYear = result(in.workYear);
    e.WorkMonth = result(in.workMonth);
    e.WorkDay = result(in.workDay);
    e.TotalPay = result(in.totalPay);
    e.TotalNet = result(in.totalNet);
    e.history.reserve(rows.history.size());
    for (std::size_t i = 0; i < rows.history.size(); ++i) {
        const QVariant& date = rows.history[i][in.date];
        // Stored results are matched to history rows by index, and a row without a counterpart
        // keeps its date with an empty Total_Paid.
        const QVariantList* paid = i < rows.storedHistoryResults.size() ? &rows.storedHistoryResults[i] : nullptr;
        e.history.push_back({date.isNull() ? std::nullopt : std::optional<QDate>(date.toDate()),
                             paid && in.totalPaid < paid->size() ? numberOf(paid->at(in.totalPaid)) : std::nullopt,
                             std::nullopt});
    }
    return e;
}

model::EmployeeResults resultsOf(const EmployeeCalc& e) {
    const Positions& in = at();
    model::EmployeeResults r;
    // The list gets its full length first because the values are then assigned by position; slots
    // left unassigned would be null.
    r.salary.resize(fields().salaryResults.size());
    r.salary[in.workYearCalc] = stored(e.WorkYearCalc);
    r.salary[in.workYear] = stored(e.WorkYear);
    r.salary[in.workMonth] = stored(e.WorkMonth);
    r.salary[in.workDay] = stored(e.WorkDay);
    r.salary[in.totalPay] = stored(e.TotalPay);
    r.salary[in.totalNet] = stored(e.TotalNet);
    r.history.reserve(e.history.size());
    for (const CalculatedRow& row : e.history) {
        // One list per calculated row, in the same order, so the results line up with the history
        // rows they came from.
        QVariantList& written = r.history.emplace_back(fields().salhistResults.size());
        written[in.totalPaid] = stored(row.Total_Paid);
    }
    return r;
}

std::optional<double> AwardAdjustedTotalPay(const model::EmployeeRows& rows, std::size_t row,
                                            std::optional<double> totalPay,
                                            std::optional<double> oldAmount, rules::Date today) {
    // A row index past the end counts as no change to the total, the same answer as an adjustment
    // that does not apply.
    if (row >= rows.history.size())
        return std::nullopt;
    const Positions& in = at();
    const QVariantList& h = rows.history[row];
    // The row must already hold the new award when this is called, since the new amount is read
    // from it; the previous one survives only in oldAmount.
    return rules::AdjustTotalPayForAward({totalPay, oldAmount, numberOf(h[in.award]), dayOf(h[in.date]),
                                          dayOf(rows.personal[in.dos]), today});
}

}  // namespace salary::calc
