#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

namespace salary::forms {
namespace {

// Screen updates held while the results go into the rows.
class HeldScreen {
public:
    explicit HeldScreen(SalaryForm& form) : form_(form) { form_.delayScreenUpdates(true); }
    ~HeldScreen() { form_.delayScreenUpdates(false); }
    HeldScreen(const HeldScreen&) = delete;
    HeldScreen& operator=(const HeldScreen&) = delete;

private:
    SalaryForm& form_;
};

}  // namespace

void PayTotalsBlock(SalaryForm& form) {
    if (!form.visible("Salary1") || !form.isedit())
        return;
    form.cursor().putHistoryInOrder();  // the rows are paid in date order, the edited one too
    form.MovetoRecord("SALHIST", 1);
    const int rows = form.tableRecords("SALHIST");
    if (rows == 0)
        return;  // no history: the totals stay as they were
    HeldScreen held(form);
    calculateShown(form, calc::PayTotals);
    form.MovetoRecord("SALHIST", rows);  // the frame ends on the last row, as after a walk over them
}

}  // namespace salary::forms
