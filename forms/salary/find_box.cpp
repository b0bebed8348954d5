/*
 * Runs the dialog that finds an employee by the start of the name. Both find commands end in find,
 * which checks the typed text, lets the form take its pending edit, asks the store for a name and
 * moves the form, with say showing the outcome. findBoxOf keeps one box per form window, which
 * owns it as its parent.
 */
#include "find_box.h"

#include "salary_form.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace salary::forms {
namespace {

// The constructor sets this name and findBoxOf searches by it; if the two differed, each call
// would make another box.
constexpr auto kFindBoxName = "findBox";

}  // namespace

FindBox::FindBox(SalaryForm& form)
    : QDialog(form.window()), form_(form), text_(new QLineEdit(this)), status_(new QLabel(this)) {
    setObjectName(QLatin1String(kFindBoxName));
    setWindowTitle(QStringLiteral("Find employee"));
    text_->setObjectName(QStringLiteral("findText"));
    text_->setPlaceholderText(QStringLiteral("Start of the name"));
    text_->setMaxLength(24);  // a NAME holds at most 24 characters
    status_->setObjectName(QStringLiteral("findStatus"));
    status_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* first = buttons->addButton(QStringLiteral("Find"), QDialogButtonBox::ActionRole);
    first->setObjectName(QStringLiteral("findFirst"));
    first->setDefault(true);
    QPushButton* next = buttons->addButton(QStringLiteral("Find Next (F3)"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("findNext"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Employee Name:"), this));
    layout->addWidget(text_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    connect(first, &QPushButton::clicked, this, &FindBox::findFirst);
    connect(next, &QPushButton::clicked, this, &FindBox::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // By default an action's shortcut works only while its own window is active, so the box needs
    // an F3 of its own beside the form's.
    auto* again = new QAction(QStringLiteral("Find Next"), this);
    again->setObjectName(QStringLiteral("findBoxNextAction"));
    again->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(again);
    connect(again, &QAction::triggered, this, &FindBox::findNext);
}

void FindBox::ask() {
    show();
    // On a box that is already open show() changes nothing; these two calls bring it to the front.
    raise();
    activateWindow();
    text_->setFocus();
    text_->selectAll();
}

void FindBox::findFirst() { find(false); }
void FindBox::findNext() { find(true); }

void FindBox::find(bool afterShown) {
    const QString prefix = text_->text();
    if (prefix.isEmpty()) {
        say(QStringLiteral("Type the start of a name."));
        // This also opens the box when Find Next is called from the form with nothing typed yet.
        ask();
        return;
    }
    // What is typed in the form is taken, or refused with its message, before the move.
    if (!form_.acceptPendingEdit())
        return;
    host::RecordCursor& cursor = form_.cursor();
    // Read after acceptPendingEdit, since taking the edit may change the name on display.
    const QString shown = cursor.hasRecord() ? cursor.value(model::TableId::Salary, "NAME").toString() : QString();
    // Only Find Next with a record on display sets a starting name; otherwise the search has none,
    // even for Find Next.
    const auto after = afterShown && cursor.hasRecord() ? std::optional<QString>(shown) : std::nullopt;
    const auto found = cursor.store().employeeStartingWith(prefix, after);
    // An empty result can mean no match or a failed read. The error is tested first, or a failed
    // read would be reported as a missing employee.
    if (!found && !cursor.store().readError().isEmpty()) {
        say(QStringLiteral("The store cannot be read: %1").arg(cursor.store().readError()));
        return;
    }
    if (!found) {
        say(after ? QStringLiteral("No employee after %1 has a name starting with \"%2\".").arg(shown, prefix)
                               : QStringLiteral("No employee's name starts with \"%1\".").arg(prefix));
        return;
    }
    // The hit's number is counted within its block of names only.
    if (*found != shown && !form_.moveToKey(cursor.store().positionOf(*found) + 1, *found)) {
        say({});  // the form has said why it stays
        return;
    }
    // Also reached without any move when the name found is the one already shown.
    say(QStringLiteral("Found %1.").arg(*found));
}

void FindBox::say(const QString& text) {
    status_->setText(text);
    // A longer answer wraps onto more lines: the box grows until all of it shows.
    status_->setMinimumHeight(text.isEmpty() ? 0 : status_->heightForWidth(status_->width()));
    // Brings the layout up to date at once, so that minimumSizeHint reflects the new text. The box
    // only grows here: a shorter answer leaves its height as it is.
    layout()->activate();
    if (height() < minimumSizeHint().height())
        resize(width(), minimumSizeHint().height());
}

FindBox& findBoxOf(SalaryForm& form) {
    auto* box = form.window()->findChild<FindBox*>(QLatin1String(kFindBoxName), Qt::FindDirectChildrenOnly);
    return box ? *box : *new FindBox(form);
}

}  // namespace salary::forms
