/*
 * Keeps a ring around the page's focused widget. The application's focusChanged signal leads to
 * follow, which picks the target and moves the event filter onto it; the target's move, resize,
 * show and hide events then lead to place, which sets the geometry and mask that paintEvent fills.
 */
#include "focus_outline.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace salary::host {
namespace {

constexpr int kRing = 2;  // pixels, outside the widget's own edge

}  // namespace

FocusOutline::FocusOutline(QWidget* page) : QWidget(page), page_(page) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusOutline::follow(QWidget* now) {
    if (target_)
        target_->removeEventFilter(this);
    // A cell's editor is its table's: the ring goes round the table.
    for (QWidget* w = now; w && w != page_; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w))
            now = w;
    // Focus outside the page leaves no target, and place then hides the ring.
    target_ = now && page_->isAncestorOf(now) ? now : nullptr;
    if (target_)
        target_->installEventFilter(this);
    place();
}

bool FocusOutline::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: place(); break;
    default: break;
    }
    return false;
}

void FocusOutline::place() {
    if (!target_ || !target_->isVisibleTo(page_)) {
        hide();
        return;
    }
    const QRect inner(target_->mapTo(page_, QPoint(0, 0)), target_->size());
    // A target of 100 by 20 at (10, 10) gives a ring of 104 by 24 at (8, 8).
    const QRect outer = inner.adjusted(-kRing, -kRing, kRing, kRing);
    setGeometry(outer);
    const QRect local = rect();
    // The mask cuts out the inside, so paintEvent can fill the whole rectangle without covering
    // the target.
    setMask(QRegion(local).subtracted(QRegion(local.adjusted(kRing, kRing, -kRing, -kRing))));
    show();
    raise();
    update();
}

void FocusOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Highlight));
}

}  // namespace salary::host
