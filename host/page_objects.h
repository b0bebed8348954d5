#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>

namespace salary::host {

// The design's light grey boxes take the palette's window colour, as the page does,
// so that the text on them is the palette's too.
enum class BoxFill { None, Page };

// The four frame looks a form draws; each is shared by a set of objects.
enum class FrameLook { None, Panel, Input, Area, Bar };

enum class FontFace { Arial10Bold, SansSerif8Bold, Arial10 };
QFont formFont(FontFace face);

// A box: filled or transparent, with a frame look.
QFrame* makeBox(BoxFill fill, FrameLook look);
void setFrameLook(QFrame* box, FrameLook look);
// A text object: transparent, no frame.
QLabel* makeText(const QString& text, FontFace face, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// Makes the fonts the forms name available under their names (Arial metrics).
void installFontSubstitutes();

}  // namespace salary::host
