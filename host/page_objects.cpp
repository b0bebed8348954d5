/*
 * Builds the plain boxes and captions of a form from a few named looks, so that fonts and frames
 * are set in one place. The makers return widgets without a parent, which the caller has to place
 * under one or delete. The font substitutes should be installed before text is shown, since
 * formFont asks for families by name.
 */
#include "page_objects.h"

namespace salary::host {

QFont formFont(FontFace face) {
    switch (face) {
    case FontFace::Arial10Bold: {
        QFont f(QStringLiteral("Arial"), 10);
        f.setBold(true);
        return f;
    }
    case FontFace::SansSerif8Bold: {
        QFont f(QStringLiteral("MS Sans Serif"), 8);
        f.setBold(true);
        return f;
    }
    case FontFace::Arial10: return QFont(QStringLiteral("Arial"), 10);
    }
    // Reached only by a value outside the enum; gives the application's default font.
    return {};
}

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    // Arial is tried first here, then the same family that stands in for Arial.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
}

QFrame* makeBox(BoxFill fill, FrameLook look) {
    auto* box = new QFrame;
    box->setAutoFillBackground(fill == BoxFill::Page);
    setFrameLook(box, look);
    return box;
}

void setFrameLook(QFrame* box, FrameLook look) {
    switch (look) {
    case FrameLook::None: box->setFrameStyle(QFrame::NoFrame); break;
    case FrameLook::Panel:
        box->setFrameStyle(QFrame::Panel | QFrame::Raised);
        box->setLineWidth(2);
        break;
    case FrameLook::Input: box->setFrameStyle(QFrame::Box | QFrame::Plain); break;
    case FrameLook::Area:
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setLineWidth(1);
        break;
    case FrameLook::Bar:
        // WinPanel brings its own line width of two pixels, so none is set.
        box->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
        break;
    }
}

QLabel* makeText(const QString& text, FontFace face, Qt::Alignment align) {
    auto* label = new QLabel(text);
    label->setFont(formFont(face));
    label->setAlignment(align);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

}  // namespace salary::host
