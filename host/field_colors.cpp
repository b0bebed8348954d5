/*
 * Chooses the text and background colours of input lines and keeps them in step with the
 * application's palette. followInputColors writes a line's style sheet at once and again on each
 * signal from the one PaletteWatch object, which filters the application's events; inputPalette
 * makes the choice by measured contrast.
 */
#include "field_colors.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

#include <cmath>

namespace salary::host {
namespace {

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& c) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // White gives 1 and black 0, so contrast returns (1 + 0.05) / (0 + 0.05) = 21 for that pair.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black on white is 21:1; ordinary dark schemes give their fields 10 to 15.
constexpr double kHighContrast = 18.0;

// Word of a new application palette, which reaches the application object alone
// whatever the widgets' own palettes and style sheets.
class PaletteWatch : public QObject {
    Q_OBJECT
public:
    static PaletteWatch& instance() {
        // The application must exist by the first call: it becomes the watch's parent and is where
        // the filter is installed.
        static auto* watch = new PaletteWatch(qApp);
        return *watch;
    }

signals:
    void changed();

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // A filter on the application object sees the events of other objects too, hence the test
        // of the receiver.
        if (object == qApp && event->type() == QEvent::ApplicationPaletteChange)
            emit changed();
        return false;
    }

private:
    explicit PaletteWatch(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
};

void applyInputColors(QLineEdit* line, const QString& border) {
    // Asks the application, not the line, so colours set on the line itself do not feed back into
    // the choice.
    const QPalette p = inputPalette(QApplication::palette(line));
    line->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: %3; }")
                            .arg(p.color(QPalette::Active, QPalette::Base).name(),
                                 p.color(QPalette::Active, QPalette::Text).name(), border));
}

}  // namespace

QPalette inputPalette(const QPalette& palette) {
    if (contrast(palette.color(QPalette::Active, QPalette::Base), palette.color(QPalette::Active, QPalette::Text)) >=
        kHighContrast)
        return palette;
    QPalette p = palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::Text, group == QPalette::Disabled ? QColor(Qt::darkGray) : QColor(Qt::black));
    }
    return p;
}

void followInputColors(QLineEdit* line, const QString& border) {
    applyInputColors(line, border);
    // The line is the connection's context object: when it is destroyed the connection ends, and
    // the captured pointer is not used again.
    QObject::connect(&PaletteWatch::instance(), &PaletteWatch::changed, line,
                     [line, border] { applyInputColors(line, border); });
}

}  // namespace salary::host

#include "field_colors.moc"
