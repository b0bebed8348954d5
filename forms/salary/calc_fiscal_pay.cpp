#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

#include "rules/fiscal_pay.h"

namespace salary::forms {
namespace {

constexpr const char* kHistory = "SALHIST";

// Screen updates held while the history frame moves from row to row.
class HeldScreen {
public:
    explicit HeldScreen(SalaryForm& form) : form_(form) { form_.delayScreenUpdates(true); }
    ~HeldScreen() { form_.delayScreenUpdates(false); }
    HeldScreen(const HeldScreen&) = delete;
    HeldScreen& operator=(const HeldScreen&) = delete;

private:
    SalaryForm& form_;
};

std::vector<rules::HistoryRow> historyRows(SalaryForm& form, int rows) {
    std::vector<rules::HistoryRow> history;
    history.reserve(static_cast<std::size_t>(rows));
    for (int n = 1; n <= rows; ++n) {
        form.MovetoRecord(kHistory, n);
        history.push_back({dateField(form, "Date_History"), numberField(form, "PerDay"),
                           numberField(form, "Award_Amount")});
    }
    return history;
}

}  // namespace

void PayTotalsBlock(SalaryForm& form) {
    if (!form.visible("Salary1") || !form.isedit())
        return;
    form.MovetoRecord(kHistory, 1);
    const int rows = form.tableRecords(kHistory);
    if (rows == 0)
        return;  // no history: the totals stay as they were
    HeldScreen held(form);
    const rules::FiscalYearPay pay = rules::CalcFiscalYearPay(
        {historyRows(form, rows), numberField(form, "Net_Pay1"), numberField(form, "Net_Pay2"),
         dateField(form, "Start_Date"), dateField(form, "DOS"), today()});
    form.setValue("TotalPay", *pay.TotalPay);
    form.setValue("TotalNet", *pay.TotalNet);
    for (int n = 1; n <= rows; ++n) {
        form.MovetoRecord(kHistory, n);
        if (const auto& amount = pay.Total_Paid[static_cast<std::size_t>(n - 1)])
            form.setValue("Total_Paid", *amount);
    }
}

}  // namespace salary::forms
