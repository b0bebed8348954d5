#include "salary_form.h"

#include "calculations.h"
#include "contents_layout.h"
#include "navigation.h"
#include "office_tools.h"
#include "shell_layout.h"
#include "shell_methods.h"
#include "window_menu.h"

#include "host/record_editing.h"

namespace salary::forms {
namespace {

// An employee, their personal row and their salary history, all keyed by NAME; the
// rows of the history are always taken in date order.
host::TableLayout employeeTables() {
    return {.master = model::TableId::Salary,
            .detail = model::TableId::Salpers,
            .history = model::TableId::Salhist,
            .linkField = QStringLiteral("NAME"),
            .masterFrame = QStringLiteral("SALARY"),
            .historyFrame = QStringLiteral("SALHIST"),
            .masterNoun = QStringLiteral("employee"),
            .detailNoun = QStringLiteral("personal data"),
            .historyNoun = QStringLiteral("salary-history row"),
            .historyTitle = QStringLiteral("Salary history"),
            .historyInLog = QStringLiteral("history"),
            .historyMarks = {{QStringLiteral("PerDay"), QStringLiteral(" with PerDay %1")},
                             {QStringLiteral("Award_Amount"), QStringLiteral(" with the award of %1")}},
            .records = &model::employeeRecords};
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
    host::addRecordCommands(*this);
    attachCalculations(*this);
    attachOfficeTools(*this);  // before the menus that show them
    addWindowMenu(*this);
}

std::unique_ptr<host::Form> createSalaryForm(host::FormHost& host, model::Store& store,
                                             const FormVariant& variant) {
    return std::make_unique<SalaryForm>(host, store, variant);
}

}  // namespace salary::forms
