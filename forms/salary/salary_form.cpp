#include "salary_form.h"

#include "calculations.h"
#include "contents_layout.h"
#include "navigation.h"
#include "office_tools.h"
#include "shell_layout.h"
#include "shell_methods.h"

namespace salary::forms {

SalaryForm::SalaryForm(host::FormHost& host, model::Store& store, const FormVariant& variant)
    : host::Form(variant.formName, store), host_(host), variant_(variant) {
    // The rows of an employee's history are always taken in date order.
    cursor().setHistoryOrder(QStringLiteral("Date_History"));
    layOutShell(*this);
    addRecordButtons(*this);
    layOutContents(*this);
    // The Summary panel, shown at start, lies on top of everything in the panel area.
    object("Summary")->raise();
    attachShellMethods(*this);
    attachKeyFilter(*this);
    attachCalculations(*this);
    attachOfficeTools(*this);
}

std::unique_ptr<host::Form> createSalaryForm(host::FormHost& host, model::Store& store,
                                             const FormVariant& variant) {
    return std::make_unique<SalaryForm>(host, store, variant);
}

}  // namespace salary::forms
