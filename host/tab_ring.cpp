/*
 * Links widgets into Qt's focus chain in list order and closes the circle with an event filter on
 * the first and last. With A, B, C the chain handles A to B to C, and the filter handles Tab on C
 * and Shift+Tab on A.
 */
#include "tab_ring.h"

#include "form.h"

#include <QKeyEvent>
#include <QWidget>

namespace salary::host {
namespace {

class RingClosure : public QObject {
public:
    RingClosure(QWidget* first, QWidget* last, QObject* parent) : QObject(parent), first_(first), last_(last) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Qt usually reports Shift+Tab as Key_Backtab, but it can also come as Key_Tab with Shift
        // held; both mean backwards.
        const bool back = k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
        const bool forward = k->key() == Qt::Key_Tab && !back;
        QWidget* target = nullptr;
        if (forward && watched == last_)
            target = first_;
        else if (back && watched == first_)
            target = last_;
        // A hidden or disabled end cannot take the focus, so the key is left to its normal
        // handling.
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    QWidget* first_;
    QWidget* last_;
};

}  // namespace

void makeTabRing(Form& form, const QList<QWidget*>& ring) {
    if (ring.size() < 2)
        return;
    for (qsizetype i = 0; i + 1 < ring.size(); ++i)
        QWidget::setTabOrder(ring[i], ring[i + 1]);
    // The form is the parent and so owns the filter.
    auto* closure = new RingClosure(ring.front(), ring.back(), &form);
    for (QWidget* end : {ring.front(), ring.back()}) {
        // Qt calls the filter installed last first, so the order of these two calls decides which
        // one sees a key first.
        end->installEventFilter(closure);
        // The form's own filter stays in front: it sees every key before anything else.
        end->installEventFilter(&form);
    }
}

}  // namespace salary::host
