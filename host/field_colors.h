#pragma once

#include <QPalette>

class QLineEdit;

namespace salary::host {

// The colours of a box that takes typing. The design fills it white and writes in
// black; a palette whose own field colours contrast at least as strongly as those (a
// high-contrast scheme) keeps its own. Only Base and Text are set: every other colour
// is the palette's.
QPalette inputPalette(const QPalette& palette);

// Gives the line the input colours of the application's palette, now and whenever
// that palette changes, through its style sheet: what a style sheet sets outranks the
// palette, so nothing that sets the widget's palette undoes them. border: the line's
// border, in style-sheet terms.
void followInputColors(QLineEdit* line, const QString& border);

}  // namespace salary::host
