#include "salary_form.h"

namespace salary::forms {
namespace {

// An employee, their personal row and their salary history, all keyed by NAME; the
// rows of the history are always taken in date order. A new history row goes on
// with the position and the account codes of the one before.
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
            .records = &model::employeeRecords,
            .carriedIntoNewHistoryRow = {QStringLiteral("PD#"), QStringLiteral("Fund_Code"),
                                         QStringLiteral("Program_Code"), QStringLiteral("Org_Code")}};
}

}  // namespace

SalaryForm::SalaryForm(host::FormHost& host, model::Store& store, const FormVariant& variant)
    : host::Form(variant.formName, store, employeeTables()), host_(host), variant_(variant) {}

}  // namespace salary::forms
