#include "salary_form.h"

#include "calculations.h"
#include "contents_layout.h"
#include "navigation.h"
#include "office_tools.h"
#include "shell_layout.h"
#include "shell_methods.h"
#include "window_menu.h"

namespace salary::forms {
namespace {

// An employee, their personal row and their salary history, all keyed by NAME; the
// rows of the history are always taken in date order. A new history row goes on
// with the position and the account codes of the one before.
host::TableLayout employeeTables() {
    return {model::TableId::Salary, model::TableId::Salpers, model::TableId::Salhist, QStringLiteral("NAME"),
            QStringLiteral("Date_History"), QStringLiteral("SALARY"), QStringLiteral("SALHIST"),
            QStringLiteral("employee"), QStringLiteral("personal data"), QStringLiteral("salary-history row"),
            {QStringLiteral("PD#"), QStringLiteral("Fund_Code"), QStringLiteral("Program_Code"),
             QStringLiteral("Org_Code")}};
}

}  // namespace

SalaryForm::SalaryForm(host::FormHost& host, model::Store& store, const FormVariant& variant)
    : host::Form(variant.formName, store, employeeTables()), host_(host), variant_(variant) {
    layOutShell(*this);
    addRecordButtons(*this);
    layOutContents(*this);
    // The Summary panel, shown at start, lies on top of everything in the panel area.
    object("Summary")->raise();
    attachShellMethods(*this);
    attachKeyFilter(*this);
    attachCalculations(*this);
    attachOfficeTools(*this);  // before the menus that show them
    addWindowMenu(*this);
}

std::unique_ptr<host::Form> createSalaryForm(host::FormHost& host, model::Store& store,
                                             const FormVariant& variant) {
    return std::make_unique<SalaryForm>(host, store, variant);
}

}  // namespace salary::forms
