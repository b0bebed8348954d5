/*
 * Moves the keyboard focus between groups of widgets in one window. A focusChanged connection
 * records the last focused widget of each region; handleKey turns F6 into move, which steps round
 * the regions from the present one and enters the first that has a widget able to take the focus.
 */
#include "focus_regions.h"

#include <QApplication>
#include <QKeyEvent>

namespace salary::host {
namespace {

bool takesFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The widget itself, or the first of its own that takes the focus (a radio group's button).
QWidget* focusable(QWidget* w) {
    if (!w || !w->isVisible() || !w->isEnabled())
        return nullptr;
    if (takesFocus(w))
        return w;
    if (QWidget* proxy = w->focusProxy(); takesFocus(proxy))
        return proxy;
    for (auto* child : w->findChildren<QWidget*>())
        if (takesFocus(child))
            return child;
    return nullptr;
}

}  // namespace

// last_ runs parallel to regions_ and starts with a null pointer for each region.
FocusRegions::FocusRegions(QWidget* window, std::vector<FocusRegion> regions)
    : QObject(window), window_(window), regions_(std::move(regions)), last_(regions_.size()) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (const int r = regionOf(now); r >= 0)
            last_[static_cast<std::size_t>(r)] = now;
    });
}

int FocusRegions::regionOf(const QWidget* w) const {
    if (!w || w->window() != window_)
        return -1;
    for (std::size_t r = 0; r < regions_.size(); ++r)
        for (const QWidget* m : regions_[r].members)
            if (m && (m == w || m->isAncestorOf(w)))
                return static_cast<int>(r);
    return -1;
}

// Tries the region's own entry function, then the remembered widget, then the members in order. A
// choice that is hidden, disabled or gone falls through to the next, and null makes move skip the
// region.
QWidget* FocusRegions::entryOf(int region) const {
    const FocusRegion& r = regions_[static_cast<std::size_t>(region)];
    if (r.entry)
        if (QWidget* w = focusable(r.entry()))
            return w;
    if (QWidget* last = last_[static_cast<std::size_t>(region)]; takesFocus(last))
        return last;
    for (QWidget* m : r.members)
        if (QWidget* w = focusable(m))
            return w;
    return nullptr;
}

void FocusRegions::move(bool forward) {
    const int n = static_cast<int>(regions_.size());
    const int from = regionOf(QApplication::focusWidget());
    for (int step = 1; step <= n; ++step) {
        // With 3 regions, stepping back from region 0 gives -1 % 3 = -1, then (-1 + 3) % 3 = 2.
        // With the focus in no region, forward starts at the first and backward at the last.
        const int r = from < 0 ? (forward ? step - 1 : n - step) : ((from + (forward ? step : -step)) % n + n) % n;
        if (r == from)
            return;
        if (QWidget* w = entryOf(r)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FocusRegions::handleKey(const QKeyEvent* key) {
    if (key->key() != Qt::Key_F6 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // F6 counts as used even when no region could take the focus.
    move(!(key->modifiers() & Qt::ShiftModifier));
    return true;
}

}  // namespace salary::host
