/*
 * Lays out the salary form's frame: the navigation bar, the buttons, and an area with four tabs
 * and four panels. Positions come from fixed tables in twips, each relative to the object it is
 * laid in, and table order is also stacking order. The boxes that later parts of the form are laid
 * in are registered as places, so layOutShell() has to run before those parts. Buttons take their
 * texts, positions and methods from the form's variant and from the calculation buttons.
 */
#include "shell_layout.h"

#include "salary_form.h"

#include "host/page_tab.h"

#include <QPushButton>

namespace salary::forms {

using host::FontFace;
using host::FrameLook;
using host::BoxFill;
using host::Twips;

namespace {

// The inner box and the caption are laid in the tab, so captionAt counts from the tab's own
// corner.
struct TabSpec {
    const char* name;
    const char* caption;
    Twips at;
    Twips captionAt;
    FontFace font;
    bool greyInnerBox;
};

// Bottom to top, as the tabs are stacked.
constexpr TabSpec kTabs[] = {
    {"Salary_tab1", "CALC", {3681, 4077, 1248, 483}, {93, 135, 1065, 240}, FontFace::Arial10Bold, true},
    {"Personal_Tab", "PERSONAL", {1191, 4077, 1248, 483}, {63, 120, 1125, 240}, FontFace::Arial10Bold, false},
    {"Salary_tab", "SALARY", {2436, 4077, 1248, 483}, {93, 135, 1065, 240}, FontFace::Arial10Bold, true},
    {"Summary_Tab", "SUMMARY", {60, 4093, 1128, 468}, {105, 123, 990, 195}, FontFace::SansSerif8Bold, false},
};

// The box and the strip are laid in the panel's group, so they count from the group's corner. For
// Salary1 the strip starts at 87 + 2388 = 2475 in the area and ends at 3675, within Salary_tab,
// which spans 2436 to 3684.
struct PanelSpec {
    const char* name;
    Twips at;
    const char* boxName;  // the content box; empty when unnamed
    const char* place;    // the id the contents are laid in
    Twips box;
    Twips strip;          // joins the panel to its tab
};

// Bottom to top; Summary, shown at start, lies on top.
constexpr PanelSpec kPanelSpecs[] = {
    {"Salary1", {87, 540, 6534, 3645}, "A1", "salaryBox", {0, 15, 6489, 3630}, {2388, 3525, 1200, 120}},
    {"Personal", {45, 517, 6564, 3645}, "", "personalBox", {0, 30, 6549, 3615}, {1170, 3510, 1230, 135}},
    {"CALCForm", {60, 570, 6564, 3645}, "", "calcBox", {15, 0, 6549, 3645}, {3630, 3525, 1215, 120}},
    {"Summary", {60, 540, 6519, 3645}, "B1", "summaryBox", {0, 0, 6489, 3645}, {33, 3555, 1080, 90}},
};

void layOutTabs(SalaryForm& form, QWidget* area) {
    for (const TabSpec& t : kTabs) {
        auto* tab = new host::PageTab(form, QString::fromLatin1(t.caption));
        host::setFrameLook(tab, FrameLook::Panel);
        form.addObject(tab, area, t.name, t.at);
        // The box goes in before the caption, which would otherwise be covered by it.
        if (t.greyInnerBox)
            form.addObject(host::makeBox(BoxFill::Page, FrameLook::None), tab, {}, {33, 147, 1140, 270});
        form.addObject(host::makeText(t.caption, t.font, Qt::AlignCenter), tab, {}, t.captionAt);
    }
}

// Runs after layOutTabs(), so that the panels lie over the tabs: a panel reaching down to 540 +
// 3645 = 4185 covers the top of a tab that starts at 4077.
void layOutPanels(SalaryForm& form, QWidget* area) {
    for (const PanelSpec& p : kPanelSpecs) {
        auto* group = new QWidget;
        form.addObject(group, area, p.name, p.at);
        form.addPlace(p.name, group);
        QWidget* box = form.addObject(host::makeBox(BoxFill::Page, FrameLook::Panel), group, p.boxName, p.box);
        form.addPlace(p.place, box);
        // Added after the content box, so the frameless strip covers the box's lower edge where
        // the tab joins on.
        form.addObject(host::makeBox(BoxFill::Page, FrameLook::None), group, {}, p.strip);
    }
    // The Summary panel's fields lie in an inner box of its content box.
    form.addPlace("summaryInner", form.addObject(host::makeBox(BoxFill::None, FrameLook::Area),
                                                 form.place("summaryBox"),
                                                 {}, {105, 195, 6189, 3297}));
}

void layOutButtons(SalaryForm& form, std::span<const ButtonSpec> buttons) {
    for (const ButtonSpec& b : buttons) {
        auto* button = new QPushButton;
        // Tab reaches the button, but a click does not take the focus away from the field the user
        // is in.
        button->setFocusPolicy(Qt::TabFocus);
        // The caption is an object of its own on the button: the button takes its words.
        button->setAccessibleName(QString::fromLatin1(b.caption));
        button->setToolTip(QString::fromLatin1(b.tip));
        form.addObject(button, nullptr, b.name, b.at);
        // The caption lies on top of the button and lets the mouse through; otherwise clicks on
        // the words would not reach the button.
        form.addObject(host::makeText(b.caption, b.font, Qt::AlignCenter), button, b.captionName, b.captionAt)
            ->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The method pointer is copied into the handler, so it does not depend on the loop's
        // variable. A button without a method gets no handler.
        if (b.method)
            form.setMethod(button, host::Event::PushButton, [&form, m = b.method](host::EventInfo&) { m(form); });
    }
}

}  // namespace

// The area has to exist before the tabs and panels, which are laid in it, and summaryInner needs
// the summaryBox place that the panel loop registers.
void layOutShell(SalaryForm& form) {
    form.setTitle(form.variant().title);
    form.setFormSize(form.variant().formWidth, form.variant().formHeight);
    form.fillPage();
    form.addPlace("page", form.page());

    form.addPlace("navBar",
                  form.addObject(host::makeBox(BoxFill::Page, FrameLook::Bar), nullptr, {}, {60, 30, 9060, 465}));
    layOutButtons(form, form.variant().buttons);
    // These are laid in each variant, in addition to the variant's own buttons.
    layOutButtons(form, calculationButtons());
    form.addObject(host::makeText("Account Code", FontFace::Arial10), nullptr, {}, {630, 660, 1290, 345});
    QWidget* area = form.addObject(host::makeBox(BoxFill::None, FrameLook::Area), nullptr, {}, {2781, 885, 6795, 4695});
    form.addPlace("panelArea", area);
    layOutTabs(form, area);
    layOutPanels(form, area);
}

}  // namespace salary::forms
