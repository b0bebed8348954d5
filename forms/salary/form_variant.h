#pragma once

#include "host/geometry.h"
#include "host/page_objects.h"

#include <span>

namespace salary::forms {

class SalaryForm;

// A command button of the top bar with its caption object.
struct ButtonSpec {
    const char* name;         // empty for a button no method names
    const char* caption;
    const char* captionName;  // the caption object's name, empty when unnamed
    host::Twips at;           // on the page
    host::Twips captionAt;    // inside the button
    host::FontFace font;
    void (*method)(SalaryForm&);
    const char* tip = "";     // what the button does, for its tooltip
};

// A command of the window's Edit menu that one form has and the other lacks.
struct MenuCommandSpec {
    const char* name;  // the action's object name
    const char* text;  // the menu entry, & before its key letter
    void (*method)(SalaryForm&);
};

// What tells the two forms apart; everything else they share.
struct FormVariant {
    const char* formName;
    const char* title;
    int formWidth, formHeight;  // twips
    bool editModeThroughout;    // maintenance: edit mode from open to close, no bracket in the methods
    std::span<const ButtonSpec> buttons;  // where they differ; the calculation buttons are shared
    std::span<const MenuCommandSpec> menuCommands = {};
};

// The Service Time and Total Paid buttons, the same in both forms.
std::span<const ButtonSpec> calculationButtons();

const FormVariant& viewingVariant();

}  // namespace salary::forms
