#pragma once

#include <QRect>

namespace salary::host {

// Form geometry is kept in twips, 1440 to the inch; the screen's logical
// resolution turns them into pixels.
struct Twips {
    int x = 0, y = 0, w = 0, h = 0;
};

int twipsToPixels(int twips);
QRect toPixels(const Twips& t);
QSize toPixels(int w, int h);

}  // namespace salary::host
