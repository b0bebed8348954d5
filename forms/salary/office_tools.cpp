#include "office_tools.h"

#include "salary_chart.h"
#include "salary_form.h"

#include <QShortcut>

namespace salary::forms {

void attachOfficeTools(SalaryForm& form) {
    auto* chart = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), form.window());
    chart->setContext(Qt::WindowShortcut);
    QObject::connect(chart, &QShortcut::activated, &form, [&form] {
        if (form.acceptPendingEdit())
            showSalaryChart(form);
    });
}

}  // namespace salary::forms
