/*
 * Calculates an employee's results from values read by position, and converts between those values
 * and named results. The order of names in fields() is the contract: the enums index the inputs by
 * it, and StoredCalc and resultsOf list the results by it. Rows come from a batch reading or,
 * through rowsOf, from single records; Calculate applies the rules to them and resultsOf packs the
 * outcome for storing. StoredCalc instead takes the results already stored, without running a
 * rule.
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

// The positions of the values read and written, as fields() names them.
enum SalaryInput { Net_Pay1, Net_Pay2, Start_Date };
// Each enum counts from 0 within its own list, so a name moved or inserted in fields() must move
// here too, or another column's value is read without any error.
enum PersonalInput { EOD, DOS };
enum HistoryInput { Date_History, PerDay, Award_Amount };

// An empty result becomes a null value, which keeps "not calculated" distinct from a result of 0.
QVariant stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

bool runs(Calculations which, Calculations c) { return (which & c) != 0; }

}  // namespace

const model::BatchFields& fields() {
    static const model::BatchFields batch{{"Net_Pay1", "Net_Pay2", "Start_Date"},
                                          {"EOD", "DOS"},
                                          {"Date_History", "PerDay", "Award_Amount"},
                                          {"WorkYearCalc", "WorkYear", "WorkMonth", "WorkDay", "TotalPay", "TotalNet"},
                                          {"Total_Paid"}};
    return batch;
}

// What to read when only stored results are wanted: the result columns stand as results, with no
// inputs but the date.
const model::BatchFields& storedFields() {
    // Date_History where fields() has it too, so that one reading serves both.
    static const model::BatchFields stored{{}, {}, {"Date_History"}, fields().salaryResults, fields().salhistResults};
    return stored;
}

// The extra names go after those of fields(), so the enum positions still hold in the combined
// lists. A name present in both appears twice, and the result lists of more are not taken.
model::BatchFields fieldsAnd(const model::BatchFields& more) {
    model::BatchFields all = fields();
    all.salary += more.salary;
    all.salpers += more.salpers;
    all.salhist += more.salhist;
    return all;
}

// Builds the rows a batch reading would give. For Calculate to work on them, the lists in read
// must begin with those of fields(), as fieldsAnd makes them.
model::EmployeeRows rowsOf(const model::Record& salary, const model::Record* personal,
                           const std::vector<model::Record>& history, const model::BatchFields& read) {
    // Without a record each name still yields a null value, so the list keeps its full length and
    // indexing by EOD or DOS stays within it.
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
        rows.historyRowIds.push_back(h.rowId);
    }
    return rows;
}

// Calculations not asked for in which leave their results empty, so an empty result can mean
// either not requested or not computable. The rows must hold at least the values of fields(),
// since positions are not checked.
EmployeeCalc Calculate(const model::EmployeeRows& rows, rules::Date today, Calculations which) {
    const auto eod = dayOf(rows.personal[EOD]);
    const auto dos = dayOf(rows.personal[DOS]);

    EmployeeCalc e;
    e.NAME = rows.name;
    e.history.reserve(rows.history.size());
    // Every history row gets its entry whatever is calculated, so e.history matches rows.history
    // index by index.
    for (const QVariantList& h : rows.history) {
        const QVariant& date = h[Date_History];
        e.history.push_back({date.isNull() ? std::nullopt : std::optional<QDate>(date.toDate()), std::nullopt, std::nullopt});
    }
    if (runs(which, WorkYearFraction))
        e.WorkYearCalc = rules::CalcWorkYearFraction(eod, dos, today).WorkYearCalc;
    // Service time needs an entry date; without one its three results stay empty, while the
    // work-year fraction above is given the empty date to deal with.
    if (runs(which, ServiceTime) && eod) {
        const rules::ServiceTime served = rules::CalcServiceTime(*eod, today);
        e.WorkYear = served.WorkYear;
        e.WorkMonth = served.WorkMonth;
        e.WorkDay = served.WorkDay;
    }
    // With no history rows the totals stay empty instead of being stored as numbers.
    if (runs(which, PayTotals) && !rows.history.empty()) {
        rules::FiscalYearPayInputs pay{{}, numberOf(rows.salary[Net_Pay1]), numberOf(rows.salary[Net_Pay2]),
                                       dayOf(rows.salary[Start_Date]), dos, today};
        pay.History.reserve(rows.history.size());
        for (const QVariantList& h : rows.history)
            pay.History.push_back({dayOf(h[Date_History]), numberOf(h[PerDay]), numberOf(h[Award_Amount])});
        const rules::FiscalYearPay paid = rules::CalcFiscalYearPay(pay);
        e.TotalPay = paid.TotalPay;
        e.TotalNet = paid.TotalNet;
        // Relies on the rule returning one Total_Paid and one Paid for each row passed in, in the
        // same order.
        for (std::size_t i = 0; i < e.history.size(); ++i) {
            e.history[i].Total_Paid = paid.Total_Paid[i];
            e.history[i].paid = paid.Paid[i];
        }
    }
    return e;
}

EmployeeCalc StoredCalc(const model::EmployeeRows& rows) {
    const QVariantList& stored = rows.storedSalaryResults;
    // Rows read without their results have a shorter or empty list; those positions give an empty
    // result instead of an access past the end.
    const auto result = [&stored](qsizetype at) { return at < stored.size() ? numberOf(stored[at]) : std::nullopt; };
    EmployeeCalc e;
    e.NAME = rows.name;
    // In the order of fields().salaryResults.
    e.WorkYearCalc = result(0);
    e.WorkYear = result(1);
    e.WorkMonth = result(2);
    e.WorkDay = result(3);
    e.TotalPay = result(4);
    e.TotalNet = result(5);
    e.history.reserve(rows.history.size());
    for (std::size_t i = 0; i < rows.history.size(); ++i) {
        const QVariant& date = rows.history[i][Date_History];
        const QVariantList* paid = i < rows.storedHistoryResults.size() ? &rows.storedHistoryResults[i] : nullptr;
        // Only Total_Paid is stored for a history row, so the last member stays empty here, unlike
        // after Calculate.
        e.history.push_back({date.isNull() ? std::nullopt : std::optional<QDate>(date.toDate()),
                             paid && !paid->isEmpty() ? numberOf(paid->front()) : std::nullopt, std::nullopt});
    }
    return e;
}

// The history results keep the order of e.history, which is what ties each one to its row; the
// rows' own paid values are not passed on for storing.
model::EmployeeResults resultsOf(const EmployeeCalc& e) {
    model::EmployeeResults r;
    // In the order of fields().salaryResults and salhistResults.
    r.salary = {stored(e.WorkYearCalc), stored(e.WorkYear), stored(e.WorkMonth),
                stored(e.WorkDay),      stored(e.TotalPay), stored(e.TotalNet)};
    r.history.reserve(e.history.size());
    for (const CalculatedRow& row : e.history)
        r.history.push_back({stored(row.Total_Paid)});
    return r;
}

// Adjusts a given total for one changed award without going through the other history rows. The
// row supplies the amount as it now stands and the caller the amount before. A row index past the
// end gives an empty result.
std::optional<double> AwardAdjustedTotalPay(const model::EmployeeRows& rows, std::size_t row,
                                            std::optional<double> totalPay,
                                            std::optional<double> oldAmount, rules::Date today) {
    if (row >= rows.history.size())
        return std::nullopt;
    const QVariantList& h = rows.history[row];
    return rules::AdjustTotalPayForAward({totalPay, oldAmount, numberOf(h[Award_Amount]), dayOf(h[Date_History]),
                                          dayOf(rows.personal[DOS]), today});
}

}  // namespace salary::calc
