/*
 * Turns a framed box into a keyboard-operable tab. Keys and the accessible press action both end
 * in press, which hands the tab to the form as a mouse press would. The tab never shows or hides
 * its panel itself: it watches the panel's show and hide events and takes or gives up its place in
 * the Tab order accordingly.
 */
#include "page_tab.h"

#include "form.h"

#include <QAccessibleWidget>
#include <QKeyEvent>

#include <algorithm>

namespace salary::host {

PageTab::PageTab(Form& form, const QString& caption) : form_(form), caption_(caption) {
    installPageTabAccessibility();
    // Not by a click: the press moves the focus to the panel's field itself.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(caption);
    setToolTip(QStringLiteral("Shows the %1 panel (Space or Enter when the tab has the focus)").arg(caption));
}

void PageTab::press() { form_.mouseDown(this); }

void PageTab::setPanel(QWidget* panel) {
    panel_ = panel;
    panel_->installEventFilter(this);
    // The panel may already be hidden before the filter sees its first event, so the starting
    // state is read here.
    setFocusPolicy(panel_->isHidden() ? Qt::NoFocus : Qt::TabFocus);
}

bool PageTab::eventFilter(QObject* watched, QEvent* e) {
    // The ToParent events follow the panel's own shown or hidden state, even while the page around
    // it is not visible.
    if (watched == panel_ && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
        setFocusPolicy(e->type() == QEvent::ShowToParent ? Qt::TabFocus : Qt::NoFocus);
    return false;
}

void PageTab::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: press(); return;
    case Qt::Key_Left: focusNeighbour(-1); return;
    case Qt::Key_Right: focusNeighbour(1); return;
    default: QFrame::keyPressEvent(e);
    }
}

// Children come in no left-to-right order, so the visible tabs are sorted by x. Adding the row's
// size keeps the index from going negative and wraps at both ends: with three tabs, Left on the
// first gives (0 - 1 + 3) % 3 = 2, the last. setFocus works on a neighbour whose policy is
// NoFocus, as that policy bars only the user's own Tab and click.
void PageTab::focusNeighbour(int step) {
    QList<PageTab*> row;
    for (auto* t : parentWidget()->findChildren<PageTab*>(Qt::FindDirectChildrenOnly))
        if (t->isVisible())
            row.append(t);
    std::sort(row.begin(), row.end(), [](const PageTab* a, const PageTab* b) { return a->x() < b->x(); });
    const auto at = row.indexOf(this);
    if (at < 0 || row.size() < 2)
        return;
    row[(at + step + row.size()) % row.size()]->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

namespace {

class AccessiblePageTab : public QAccessibleWidget {
public:
    explicit AccessiblePageTab(PageTab* tab) : QAccessibleWidget(tab, QAccessible::PageTab, tab->caption()) {}

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        auto* tab = static_cast<PageTab*>(widget());
        if (name == pressAction())
            tab->press();
        else if (name == setFocusAction())
            tab->setFocus(Qt::OtherFocusReason);
    }
};

QAccessibleInterface* pageTabFactory(const QString& className, QObject* object) {
    // Other classes get a null answer, which leaves them to other factories; the name check is
    // what makes the cast valid.
    if (className == QLatin1String("salary::host::PageTab") && object && object->isWidgetType())
        return new AccessiblePageTab(static_cast<PageTab*>(object));
    return nullptr;
}

}  // namespace

void installPageTabAccessibility() {
    // Each tab's constructor calls this; the static makes the installation happen once.
    static const bool installed = [] {
        QAccessible::installFactory(pageTabFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace salary::host
