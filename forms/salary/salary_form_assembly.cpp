#include "salary_form.h"

#include "calculations.h"
#include "contents_layout.h"
#include "keyboard_order.h"
#include "navigation.h"
#include "office_tools.h"
#include "shell_layout.h"
#include "shell_methods.h"
#include "window_menu.h"

#include "host/record_editing.h"

namespace salary::forms {

// The form's parts are laid on the form once it is built: each part knows the form,
// and the form knows none of them.
std::unique_ptr<host::Form> createSalaryForm(host::FormHost& host, model::Store& store,
                                             const FormVariant& variant) {
    std::unique_ptr<SalaryForm> form(new SalaryForm(host, store, variant));
    layOutShell(*form);
    addRecordButtons(*form);
    layOutContents(*form);
    orderKeyboard(*form);
    // The Summary panel, shown at start, lies on top of everything in the panel area.
    form->object("Summary")->raise();
    attachShellMethods(*form);
    attachKeyFilter(*form);
    host::addRecordCommands(*form);
    attachCalculations(*form);
    attachOfficeTools(*form);  // before the menus that show them
    addWindowMenu(*form);
    return form;
}

}  // namespace salary::forms
