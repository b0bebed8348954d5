#include "forms/paydesk/paydesk_variant.h"
#include "support/form_driver.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <map>

using namespace salary;

namespace {

double luminance(QColor c) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(220, 220, 220));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::Text, QColor(220, 220, 220));
    p.setColor(QPalette::Button, QColor(60, 60, 60));
    p.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Mid, QColor(90, 90, 90));
    return p;
}

QPalette highContrastPalette() {
    QPalette p;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
        p.setColor(role, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Mid})
        p.setColor(role, Qt::white);
    p.setColor(QPalette::Highlight, Qt::cyan);
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// What a widget shows: its fill (the colour most of it has) and how strongly the most
// different of its pixels stands out from that fill.
struct Rendered {
    QColor fill;
    double strongest = 1;
};

Rendered rendered(QWidget* w) {
    // As the window shows it: a field without a fill of its own shows the page.
    const QImage image = w->window()->grab(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())).toImage();
    std::map<QRgb, int> counts;
    // Inside the border of a box.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    Rendered r;
    int most = 0;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            r.fill = QColor(rgb);
        }
    for (const auto& [rgb, n] : counts)
        r.strongest = std::max(r.strongest, contrast(QColor(rgb), r.fill));
    return r;
}

}  // namespace

// Every field, cell and editor stays readable whatever the palette: the boxes that
// take typing keep their white fill with black text, a high-contrast palette gives
// its own to both, and what lies on the page takes the palette's colours.
class TestPalettes : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;
    QPalette light_;

    // Saved for looking at when SALARY_PALETTE_SHOTS names a folder.
    void shoot(const QString& name) const {
        const QString dir = qEnvironmentVariable("SALARY_PALETTE_SHOTS");
        if (!dir.isEmpty())
            f->form->window()->grab().save(QDir(dir).filePath(name + ".png"));
    }

private slots:
    void initTestCase() { light_ = QApplication::palette(); }
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("ALDEN, MARGO", {{"POSITION", "Clerk"}, {"TotalPay", 12345.67}});
        f->data.addPersonal("ALDEN, MARGO", {{"SSN", "123-45-6789"}});
        f->data.addHistory("ALDEN, MARGO", QDate(1997, 6, 2), {{"Salary_History", 47271.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
    }
    void cleanup() {
        user.reset();
        f.reset();
        QApplication::setPalette(light_);
    }

    void typedTextStandsOutFromItsBox_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("fill");  // of a box that takes typing
        QTest::newRow("light") << "light" << QApplication::palette() << QColor(Qt::white);
        QTest::newRow("dark") << "dark" << darkPalette() << QColor(Qt::white);
        QTest::newRow("high contrast") << "high-contrast" << highContrastPalette() << QColor(Qt::black);
    }
    void typedTextStandsOutFromItsBox() {
        QFETCH(QString, scheme);
        QFETCH(QPalette, palette);
        QFETCH(QColor, fill);
        QApplication::setPalette(palette);
        f->open(forms::maintenanceVariant());
        const auto readable = [&](QWidget* w, const QString& what, const QColor& wantedFill) {
            const Rendered r = rendered(w);
            QVERIFY2(r.fill == wantedFill, qPrintable(QString("%1 filled %2").arg(what, r.fill.name())));
            QVERIFY2(r.strongest >= 4.5, qPrintable(QString("%1: text contrasts %2:1").arg(what).arg(r.strongest)));
        };
        user->typeInto("POSITION", "WAREHOUSE CLERK");
        readable(user->field("POSITION"), "POSITION being typed", fill);
        QTest::keyClick(user->field("POSITION"), Qt::Key_Tab);
        readable(user->field("POSITION"), "POSITION typed", fill);
        readable(user->field("Employee_name"), "Employee_name", fill);
        shoot(scheme + "-summary");

        user->clickTab("Personal_tab");
        user->typeInto("SSN", "987-65-4321");
        readable(user->field("SSN"), "SSN being typed", fill);
        shoot(scheme + "-personal");

        user->clickTab("Salary_tab");
        // A computed amount lies on the page in the palette's own colours.
        readable(user->field("TotalPay"), "TotalPay", palette.color(QPalette::Window));
        user->typeCell(0, "Salary", "48000");
        QLineEdit* editor = user->openCell();
        QVERIFY(editor);
        readable(editor, "the Salary cell being edited", fill);
        shoot(scheme + "-salary");
        // A new row's date, being edited at once, in a box of the input fill.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(user->history(), Qt::Key_Insert);
        QLineEdit* date = user->openCell();
        QVERIFY(date);
        shoot(scheme + "-new-history-row");
        QTest::keyClick(date, Qt::Key_Right);  // what is offered, no longer selected
        readable(date, "a new row's date", fill);
    }

    // A palette changed while the form is open reaches the boxes too.
    void aPaletteChangedWhileOpenIsFollowed() {
        f->open(forms::maintenanceVariant());
        QApplication::setPalette(highContrastPalette());
        QCOMPARE(rendered(user->field("Employee_name")).fill, QColor(Qt::black));
        QApplication::setPalette(darkPalette());
        const Rendered r = rendered(user->field("Employee_name"));
        QCOMPARE(r.fill, QColor(Qt::white));
        QVERIFY(r.strongest >= 4.5);
    }
};

QTEST_MAIN(TestPalettes)
#include "test_palettes.moc"
