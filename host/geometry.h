#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace salary::host {

// Form geometry is kept in twips, 1440 to the inch; the screen's logical
// resolution turns them into pixels, times the scale the window is shown at (1 at
// the designed size, more when the window is larger).
struct Twips {
    int x = 0, y = 0, w = 0, h = 0;
};

int twipsToPixels(int twips, double scale = 1.0);
QRect toPixels(const Twips& t, double scale = 1.0);
QSize toPixels(int w, int h, double scale = 1.0);

// Places a widget at its twips within its parent and remembers them, so that the
// form can place it again at another scale. A zero size keeps the widget's own.
void placeAt(QWidget* w, const Twips& at, double scale = 1.0);
// The twips a widget was placed at; empty when it was not.
std::optional<Twips> placedAt(const QWidget* w);

// A widget whose insides (rows, columns, margins) are measured in twips too.
class Scalable {
public:
    virtual ~Scalable() = default;
    virtual void rescale(double scale) = 0;
};

}  // namespace salary::host
