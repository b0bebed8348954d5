#include "form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>

namespace salary::host {

QSize Form::designedPageSize(double scale) const {
    constexpr int kMargin = 60;  // twips right of and below the last object
    int right = 0, bottom = 0;
    for (QWidget* w : page_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const auto at = placedAt(w); at && !w->isHidden()) {
            right = std::max(right, at->x + at->w);
            bottom = std::max(bottom, at->y + at->h);
        }
    return toPixels(right + kMargin, bottom + kMargin, scale);
}

void Form::fitPageToWindow() {
    const QSize design = designedPageSize(1.0);
    if (design.isEmpty())
        return;
    const QSize room = scroll_->maximumViewportSize();
    const double scale = std::max(1.0, std::min(double(room.width()) / design.width(),
                                                double(room.height()) / design.height()));
    if (!laidOut_ || !qFuzzyCompare(scale, scale_)) {
        laidOut_ = true;
        scale_ = scale;
        rescaleObjects();
    }
    // Scaled up, the page fills the room it was scaled to, rounding never past it.
    const QSize page = designedPageSize(scale_);
    page_->setFixedSize(scale_ > 1.0 ? page.boundedTo(room) : page);
}

namespace {

const char* const kBaseFontProperty = "salaryBaseFont";

}  // namespace

QFont Form::scaledFont(const QWidget* w) const {
    // A little less than the boxes: the glyphs of larger fonts grow faster than their
    // size, and a text must still fit the box it was designed for.
    QFont f = w->property(kBaseFontProperty).value<QFont>();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * (scale_ > 1.0 ? scale_ * 0.95 : 1.0));
    return f;
}

void Form::rescaleObjects() {
    QList<QWidget*> widgets = page_->findChildren<QWidget*>();
    widgets.prepend(page_);
    for (QWidget* w : widgets) {
        if (w != page_ && !w->testAttribute(Qt::WA_SetFont))
            continue;
        if (!w->property(kBaseFontProperty).isValid())
            w->setProperty(kBaseFontProperty, w == page_ ? QApplication::font() : w->font());
        w->setFont(scaledFont(w));
    }
    for (QWidget* w : widgets)
        if (const auto at = placedAt(w))
            placeAt(w, *at, scale_);
    for (QWidget* w : widgets)
        if (auto* s = dynamic_cast<Scalable*>(w))
            s->rescale(scale_);
    for (auto& entry : fields_)
        for (FieldObject* o : entry.shownBy)
            fitShownText(o);
}

void Form::fitShownText(FieldObject* field) {
    auto* line = dynamic_cast<QLineEdit*>(field);
    if (!line || !line->isReadOnly() || line->hasFrame() || !line->property(kBaseFontProperty).isValid())
        return;
    QFont f = scaledFont(line);
    const double smallest = f.pointSizeF() * 0.7;
    const int room = line->contentsRect().width() - 4;  // the line edit's own margins
    while (f.pointSizeF() > smallest && QFontMetrics(f).horizontalAdvance(line->text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != line->font())
        line->setFont(f);
}

}  // namespace salary::host
