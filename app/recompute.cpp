#include "recompute.h"

#include "model/date_values.h"
#include "rules/fiscal_pay.h"
#include "rules/service_time.h"
#include "rules/work_year.h"

namespace salary::app {
namespace {

using model::dayOf;
using model::numberOf;

// What recompute reads, in the order of these indexes, and what it writes.
enum SalaryInput { Net_Pay1, Net_Pay2, Start_Date };
enum PersonalInput { EOD, DOS };
enum HistoryInput { Date_History, PerDay, Award_Amount };

const model::BatchFields& batchFields() {
    static const model::BatchFields fields{{"Net_Pay1", "Net_Pay2", "Start_Date"},
                                           {"EOD", "DOS"},
                                           {"Date_History", "PerDay", "Award_Amount"},
                                           {"WorkYearCalc", "WorkYear", "WorkMonth", "WorkDay", "TotalPay", "TotalNet"},
                                           {"Total_Paid"}};
    return fields;
}

QVariant stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

model::EmployeeResults storedResults(const RecomputedEmployee& e) {
    model::EmployeeResults r;
    // In the order of the fields written.
    r.salary = {e.WorkYearCalc, stored(e.WorkYear), stored(e.WorkMonth),
                stored(e.WorkDay), stored(e.TotalPay), stored(e.TotalNet)};
    r.history.reserve(e.history.size());
    for (const RecomputedRow& row : e.history)
        r.history.push_back({stored(row.Total_Paid)});
    return r;
}

}  // namespace

RecomputedEmployee RecomputeEmployee(const model::EmployeeRows& rows, rules::Date today) {
    const auto eod = dayOf(rows.personal[EOD]);
    const auto dos = dayOf(rows.personal[DOS]);

    RecomputedEmployee e;
    e.NAME = rows.name;
    e.WorkYearCalc = rules::CalcWorkYearFraction(eod, dos, today).WorkYearCalc;
    if (eod) {
        const rules::ServiceTime served = rules::CalcServiceTime(*eod, today);
        e.WorkYear = served.WorkYear;
        e.WorkMonth = served.WorkMonth;
        e.WorkDay = served.WorkDay;
    }

    rules::FiscalYearPayInputs pay{{}, numberOf(rows.salary[Net_Pay1]), numberOf(rows.salary[Net_Pay2]),
                                   dayOf(rows.salary[Start_Date]), dos, today};
    pay.History.reserve(rows.history.size());
    for (const QVariantList& h : rows.history)
        pay.History.push_back({dayOf(h[Date_History]), numberOf(h[PerDay]), numberOf(h[Award_Amount])});
    const rules::FiscalYearPay paid = rules::CalcFiscalYearPay(pay);
    e.TotalPay = paid.TotalPay;
    e.TotalNet = paid.TotalNet;
    e.history.reserve(rows.history.size());
    for (std::size_t i = 0; i < rows.history.size(); ++i) {
        const QVariant& date = rows.history[i][Date_History];
        e.history.push_back({date.isNull() ? std::nullopt : std::optional<QDate>(date.toDate()), paid.Total_Paid[i]});
    }
    return e;
}

model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const RecomputedEmployee&)>& report) {
    const rules::Date day = model::toYmd(today);
    return store.applyResults(batchFields(), [&](const model::EmployeeRows& rows) {
        const RecomputedEmployee e = RecomputeEmployee(rows, day);
        report(e);
        return storedResults(e);
    });
}

}  // namespace salary::app
