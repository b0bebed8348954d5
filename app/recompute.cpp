#include "recompute.h"

#include "model/date_values.h"
#include "rules/fiscal_pay.h"
#include "rules/service_time.h"
#include "rules/work_year.h"

namespace salary::app {
namespace {

using model::dayOf;
using model::numberOf;

QVariant stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

model::EmployeeResults storedResults(const RecomputedEmployee& e) {
    model::EmployeeResults r;
    r.salary = {e.WorkYearCalc,       stored(e.WorkYear), stored(e.WorkMonth),
                stored(e.WorkDay),    stored(e.TotalPay), stored(e.TotalNet)};
    r.history.reserve(e.history.size());
    for (const RecomputedRow& row : e.history)
        r.history.push_back({stored(row.Total_Paid)});
    return r;
}

}  // namespace

RecomputedEmployee RecomputeEmployee(const model::EmployeeRows& rows, rules::Date today) {
    const model::Record& salary = rows.salary;
    const QVariant blank;
    const auto personal = [&](const char* field) { return rows.personal ? rows.personal->value(field) : blank; };
    const auto eod = dayOf(personal("EOD"));
    const auto dos = dayOf(personal("DOS"));

    RecomputedEmployee e;
    e.NAME = salary.name();
    e.WorkYearCalc = rules::CalcWorkYearFraction(eod, dos, today).WorkYearCalc;
    if (eod) {
        const rules::ServiceTime served = rules::CalcServiceTime(*eod, today);
        e.WorkYear = served.WorkYear;
        e.WorkMonth = served.WorkMonth;
        e.WorkDay = served.WorkDay;
    }

    rules::FiscalYearPayInputs pay{{}, numberOf(salary.value("Net_Pay1")), numberOf(salary.value("Net_Pay2")),
                                   dayOf(salary.value("Start_Date")), dos, today};
    pay.History.reserve(rows.history.size());
    for (const model::Record& h : rows.history)
        pay.History.push_back(
            {dayOf(h.value("Date_History")), numberOf(h.value("PerDay")), numberOf(h.value("Award_Amount"))});
    const rules::FiscalYearPay paid = rules::CalcFiscalYearPay(pay);
    e.TotalPay = paid.TotalPay;
    e.TotalNet = paid.TotalNet;
    e.history.reserve(rows.history.size());
    for (std::size_t i = 0; i < rows.history.size(); ++i) {
        const QVariant date = rows.history[i].value("Date_History");
        e.history.push_back({date.isNull() ? std::nullopt : std::optional<QDate>(date.toDate()), paid.Total_Paid[i]});
    }
    return e;
}

model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const RecomputedEmployee&)>& report) {
    static const model::ResultColumns columns{
        {"WorkYearCalc", "WorkYear", "WorkMonth", "WorkDay", "TotalPay", "TotalNet"}, {"Total_Paid"}};
    const rules::Date day = model::toYmd(today);
    return store.applyResults(columns, [&](const model::EmployeeRows& rows) {
        const RecomputedEmployee e = RecomputeEmployee(rows, day);
        report(e);
        return storedResults(e);
    });
}

}  // namespace salary::app
