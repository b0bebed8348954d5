#include "geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace salary::host {

int twipsToPixels(int twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

QRect toPixels(const Twips& t) {
    return {twipsToPixels(t.x), twipsToPixels(t.y), twipsToPixels(t.w), twipsToPixels(t.h)};
}

QSize toPixels(int w, int h) { return {twipsToPixels(w), twipsToPixels(h)}; }

}  // namespace salary::host
