/*
 * Ties the form's open, arrive and right-button events and the presses on its tabs to their
 * handlers. Opening lets the default action run first, then enters edit mode if the variant asks
 * for it and shows Summary; a tab press switches panels through the same function. The tabs are
 * reached by name, so the layout is built before these methods are attached.
 */
#include "shell_methods.h"

#include "salary_form.h"
#include "shell_layout.h"

#include "host/services.h"

namespace salary::forms {

using host::Event;
using host::EventInfo;

namespace {

struct TabTarget {
    const char* tab;
    const char* panel;
    const char* focus;
};

constexpr TabTarget kTabTargets[] = {
    {"Summary_Tab", "Summary", "Employee_name"},
    {"Personal_Tab", "Personal", "SSN"},
    {"Salary_tab", "Salary1", "Net_Pay1"},
    {"Salary_tab1", "CalcForm", "Base_Pay_Calc"},
};

// One panel visible, the others hidden, always set in the same order.
void showPanel(SalaryForm& form, const char* panel) {
    // Sets every panel whatever was visible before; a name that is not in kPanels would leave them
    // all hidden.
    for (const char* p : kPanels)
        form.setVisible(p, QString::fromLatin1(p).compare(QLatin1String(panel), Qt::CaseInsensitive) == 0);
}

void openForm(SalaryForm& form, EventInfo& info) {
    info.doDefault();  // the tables open and the first employee is shown
    form.TheLibrary.open(kLibraryPath, form.formHost().storeLocation());
    if (form.variant().editModeThroughout)
        form.Edit();
    form.delayScreenUpdates(true);
    showPanel(form, "Summary");
    form.moveto("Employee_name");
    form.delayScreenUpdates(false);
}

}  // namespace

void attachShellMethods(SalaryForm& form) {
    form.setFormMethod(Event::Open, [&form](EventInfo& info) { openForm(form, info); });
    form.setFormMethod(Event::MouseRightUp, [](EventInfo& info) { info.DisableDefault(); });
    form.setFormMethod(Event::Arrive, [](EventInfo& info) {
        if (!info.isPreFilter())
            host::services().SetMouseShape(host::MouseShape::Arrow);
    });
    for (const TabTarget& t : kTabTargets)
        form.setMethod(t.tab, Event::MouseDown, [&form, t](EventInfo&) {
            // Updates are held so that the switch appears as one change: Salary_tab shows Salary1,
            // then moves to Net_Pay1.
            form.delayScreenUpdates(true);
            showPanel(form, t.panel);
            form.moveto(t.focus);
            form.delayScreenUpdates(false);
        });
}

}  // namespace salary::forms
