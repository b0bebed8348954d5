#include "handoff.h"

#include "salary_form.h"

#include "host/services.h"

namespace salary::forms {

void ModifyButton(SalaryForm& form) {
    // The right is asked before anything else: without it nothing changes at all.
    if (!form.TheLibrary.getUpdateAccess())
        return;
    host::services().SetMouseShape(host::MouseShape::Wait);
    form.inputVar = form.value("Record_Number");
    form.TheLibrary.setVar(form.inputVar);
    host::Form* frm = form.formHost().openForm(kMaintenanceFormName);
    if (!frm) {
        // No form arrives to turn the pointer back: the viewing form stays as it was.
        host::services().SetMouseShape(host::MouseShape::Arrow);
        return;
    }
    host::Form& frm1 = form;
    frm1.hide();
    frm->wait();
    frm1.show();
}

void MainMenuButton(SalaryForm& form) {
    host::services().SetMouseShape(host::MouseShape::Wait);
    form.Close();
    // Closing was refused (a record that cannot be stored): the form goes on.
    if (!form.isClosed())
        host::services().SetMouseShape(host::MouseShape::Arrow);
}

}  // namespace salary::forms
