#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

namespace salary::forms {
namespace {

std::optional<double> amountOf(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

bool inAwardField(const SalaryForm& form) {
    return form.focusedObject().column.compare(QLatin1String("Award_Amount"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void RememberAwardAmount(SalaryForm& form) {
    form.OldAmount = {form.cursor().historyRowKey(form.cursor().historyIndex()), form.value("Award_Amount")};
}

void AdjustTotalPayForAward(SalaryForm& form) {
    const RecordSnapshot shown = currentEmployee(form);
    // Only an award read from this very row was changed by the user here.
    if (!form.isedit() || !form.OldAmount || shown.current < 0 ||
        form.OldAmount->row != form.cursor().historyRowKey(form.cursor().historyIndex()))
        return;
    const auto totalPay =
        calc::AwardAdjustedTotalPay(shown.rows, static_cast<std::size_t>(shown.current), amountOf(form.value("TotalPay")),
                                    amountOf(form.OldAmount->amount), asOfDay());
    if (totalPay) {
        // Part of the award's edit: undoing the award takes it back too.
        form.cursor().beginStep(true);
        form.setValue("TotalPay", *totalPay);
        form.cursor().endStep();
    }
}

void forgetAwardAmountOnMove(SalaryForm& form) {
    const auto forget = [&form] {
        form.OldAmount.reset();
        // The field still has the focus on the new row: what it holds now is the old amount.
        if (inAwardField(form) && form.cursor().historyIndex() >= 0)
            RememberAwardAmount(form);
    };
    QObject::connect(&form.cursor(), &host::RecordCursor::currentChanged, &form, forget);
    QObject::connect(&form.cursor(), &host::RecordCursor::historyIndexChanged, &form, forget);
}

}  // namespace salary::forms
