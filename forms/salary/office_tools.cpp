/*
 * Gives the form's window its find, chart and report actions, each with a shortcut. The actions
 * belong to the window itself, so the keys work whether or not a menu shows them. Each command
 * goes through one helper, which first has the form take the pending edit and drops the command if
 * that fails.
 */
#include "office_tools.h"

#include "find_box.h"
#include "report_printing.h"
#include "salary_chart.h"
#include "salary_form.h"

#include <QAction>

#include <functional>

namespace salary::forms {

namespace {

// An action of the form's window, named for a menu to take up; it runs once the
// pending edit is taken.
void addAction(SalaryForm& form, const char* name, const QString& text, const QKeySequence& keys,
               const std::function<void()>& run) {
    auto* action = new QAction(text, form.window());
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    form.window()->addAction(action);
    // The slot keeps its own copy of run, because the caller's function is gone by the time the
    // action fires. The form is the connection's context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, &form, [&form, run] {
        if (form.acceptPendingEdit())
            run();
    });
}

}  // namespace

void attachOfficeTools(SalaryForm& form) {
    addAction(form, "findAction", QStringLiteral("&Find..."), QKeySequence::Find, [&form] { findBoxOf(form).ask(); });
    addAction(form, "findNextAction", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3), [&form] {
        FindBox& box = findBoxOf(form);
        box.show();  // where it answers
        box.findNext();
    });
    addAction(form, "salaryChartAction", QStringLiteral("Salary C&hart..."), QKeySequence(Qt::CTRL | Qt::Key_G),
              [&form] { showSalaryChart(form); });
    addAction(form, "reportsAction", QStringLiteral("&Reports..."), QKeySequence(Qt::CTRL | Qt::Key_R),
              [&form] { showReports(form); });
}

}  // namespace salary::forms
