#include "geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace salary::host {
namespace {

const char* const kTwipsProperty = "salaryTwips";

// Where a placed widget's parent stands on the page, in twips.
QPoint originOf(const QWidget* parent) {
    QPoint origin;
    for (const QWidget* p = parent; p; p = p->parentWidget()) {
        const auto at = placedAt(p);
        if (!at)
            break;
        origin += QPoint(at->x, at->y);
    }
    return origin;
}

}  // namespace

int twipsToPixels(int twips, double scale) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips * dpi * scale / 1440.0));
}

// From the edges: a box that ends where its container does still does so in pixels.
QRect toPixels(const Twips& t, double scale) {
    const int left = twipsToPixels(t.x, scale), top = twipsToPixels(t.y, scale);
    return {left, top, twipsToPixels(t.x + t.w, scale) - left, twipsToPixels(t.y + t.h, scale) - top};
}

QSize toPixels(int w, int h, double scale) { return {twipsToPixels(w, scale), twipsToPixels(h, scale)}; }

void placeAt(QWidget* w, const Twips& at, double scale) {
    w->setProperty(kTwipsProperty, QRect(at.x, at.y, at.w, at.h));
    // The edges are rounded where they stand on the page, so that a box ending where
    // its container ends does so in pixels too.
    const QPoint o = originOf(w->parentWidget());
    const QPoint pxOrigin(twipsToPixels(o.x(), scale), twipsToPixels(o.y(), scale));
    const QRect px = toPixels({o.x() + at.x, o.y() + at.y, at.w, at.h}, scale).translated(-pxOrigin);
    if (at.w == 0 && at.h == 0) {
        w->move(px.topLeft());
        w->adjustSize();
    } else {
        w->setGeometry(px);
    }
}

std::optional<Twips> placedAt(const QWidget* w) {
    const QVariant v = w->property(kTwipsProperty);
    if (!v.isValid())
        return std::nullopt;
    const QRect r = v.toRect();
    return Twips{r.x(), r.y(), r.width(), r.height()};
}

}  // namespace salary::host
