#include "office_tools.h"

#include "find_box.h"
#include "salary_chart.h"
#include "salary_form.h"

#include <QShortcut>

#include <functional>

namespace salary::forms {

namespace {

// Runs what the key asks for once the pending edit is taken.
void onKey(SalaryForm& form, const QKeySequence& keys, const std::function<void()>& run) {
    auto* shortcut = new QShortcut(keys, form.window());
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &form, [&form, run] {
        if (form.acceptPendingEdit())
            run();
    });
}

}  // namespace

void attachOfficeTools(SalaryForm& form) {
    onKey(form, QKeySequence::Find, [&form] { findBoxOf(form).ask(); });
    onKey(form, QKeySequence(Qt::Key_F3), [&form] {
        FindBox& box = findBoxOf(form);
        box.show();  // where it answers
        box.findNext();
    });
    onKey(form, QKeySequence(Qt::CTRL | Qt::Key_G), [&form] { showSalaryChart(form); });
}

}  // namespace salary::forms
