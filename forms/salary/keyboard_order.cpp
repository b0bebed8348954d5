#include "keyboard_order.h"

#include "contents_layout.h"
#include "salary_form.h"
#include "shell_layout.h"

#include "host/line_field.h"
#include "host/page_tab.h"

#include <QPushButton>

#include <algorithm>

namespace salary::forms {
namespace {

// Row by row, left to right, except where a link of the contents says otherwise: the
// list goes on to Employee_name, DATE_NEXT_step to the check box, Net_Pay1 to Net_Pay2.
// The calculator's fields are a closed ring of their own; F6 leaves it.
constexpr const char* kFieldOrder[] = {
    "Employee_name", "WorkYearCalc", "Category", "Exempt", "WorkYear", "WorkMonth", "WorkDay", "POSITION",
    "PAY_GRADE", "DATE_this_grade", "Date_next_grade", "PAY_STEP", "DATE_this_step", "DATE_NEXT_step",
    "CAREER_LADDER",
    "SSN", "DOB", "SERVICE_COMP_DATE", "EOD", "DOS", "PHONE", "REASON", "ADDRESS1", "ADDRESS2", "CITY", "STATE",
    "ZIP",
    "SALHIST", "Net_Pay1", "Net_Pay2", "Start_Date", "TotalNet", "TotalPay", kTotalPaidExpression,
    "Base_Pay_Calc", "Start_Day_Calc", "Stop_Day_Calc", "Begin_Calc",
};

// Left to right, with the panel each shows.
constexpr std::pair<const char*, const char*> kTabPanels[] = {
    {"Summary_Tab", "Summary"}, {"Personal_Tab", "Personal"}, {"Salary_tab", "Salary1"}, {"Salary_tab1", "CalcForm"}};

QWidget* fieldObject(const SalaryForm& form, const char* name) {
    if (QWidget* w = form.object(name))
        return w;
    // The calculated field's object has no name: it is found by its expression.
    for (auto* line : form.page()->findChildren<host::LineField*>())
        if (line->fieldName() == QLatin1String(name))
            return line;
    return nullptr;
}

QList<QWidget*> commandButtons(const SalaryForm& form) {
    QList<QWidget*> buttons;
    for (auto* b : form.page()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        buttons.append(b);
    std::sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return buttons;
}

}  // namespace

void orderKeyboard(SalaryForm& form) {
    QList<QWidget*> fields{form.object("NAME")};
    for (const char* name : kFieldOrder)
        fields.append(fieldObject(form, name));
    QList<QWidget*> tabs;
    for (const auto& [tab, panel] : kTabPanels) {
        tabs.append(form.object(tab));
        if (auto* pageTab = qobject_cast<host::PageTab*>(tabs.back()))
            pageTab->setPanel(form.object(panel));
    }
    const QList<QWidget*> buttons = commandButtons(form);
    QWidget* list = form.object("SALARY");

    QList<QWidget*> chain = buttons;
    chain.append(fields.front());  // the name line, above the panels
    chain.append(list);
    chain.append(fields.mid(1));
    chain.append(tabs);
    chain.removeAll(nullptr);
    // A radio group's buttons take the focus for it, one after the other, right after
    // the group itself (which hands its focus to the first).
    for (qsizetype i = 0; i < chain.size(); ++i)
        if (QWidget* group = chain[i]; group->focusProxy())
            for (auto* button : group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                chain.insert(++i, button);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);

    const auto tabOnDisplay = [&form]() -> QWidget* {
        for (const auto& [tab, panel] : kTabPanels)
            if (form.visible(panel))
                return form.object(tab);
        return nullptr;
    };
    form.setFocusRegions({{fields.mid(1), {}}, {tabs, tabOnDisplay}, {buttons, {}}, {{list}, {}}});
}

}  // namespace salary::forms
