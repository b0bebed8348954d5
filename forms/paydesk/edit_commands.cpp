/*
 * Carries out the button bar's commands by calling the calculation blocks or sending keys to the
 * form. SaveButton tests no panel itself: PayTotalsBlock and ServiceTimeBlock each return early
 * while their own panel is hidden.
 */
#include "edit_commands.h"

#include "forms/salary/calculations.h"
#include "forms/salary/salary_form.h"

#include "host/services.h"

namespace salary::forms {

void SaveButton(SalaryForm& form) {
    if (!form.ensureCurrent())
        return;
    form.cursor().beginStep();  // one step of undo, whatever it computed
    PayTotalsBlock(form);
    ServiceTimeBlock(form);
    form.cursor().endStep();
}

void CancelButton(SalaryForm& form) {
    // The keystroke goes out only after a yes; any other answer changes nothing.
    if (host::services().msgQuestion(QStringLiteral("Undo"),
                                     QStringLiteral("Do you really want to undo your last change?")))
        form.SendKeys(QStringLiteral("%{backspace}"));
}

void InsertButton(SalaryForm& form) { form.SendKeys(QStringLiteral("{INSERT}")); }

void DeleteButton(SalaryForm& form) { form.SendKeys(QStringLiteral("^{DELETE}")); }

}  // namespace salary::forms
