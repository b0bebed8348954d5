#pragma once

#include "host/formats.h"
#include "host/geometry.h"
#include "host/history_model.h"
#include "host/line_field.h"
#include "host/radio_field.h"

#include <span>

namespace salary::forms {

// The rows the panels' contents are laid out from; every position in twips, relative
// to the place the contents lie in.

// A text that labels nothing on its own ("Year(s)", "Mailing Address").
struct TextRow {
    const char* text;
    int x, y;
};

// What a line field shows.
enum class Source { Column, Unbound, RecordNumber, Calculated };

// A line field with its label. The label's text without its colon names the field in
// messages.
struct FieldRow {
    const char* label;  // empty for a field without one
    int labelX, labelY;
    const char* name;  // a calculated field's object has none: this is its expression
    host::Twips at;
    model::TableId table;
    const char* column;  // Source::Column only
    host::DisplayFormat format;
    host::LineField::Look look;
    Source source = Source::Column;
    bool hidden = false;
    const char* picture = "";
    model::FieldType unboundType = model::FieldType::Alpha;  // Source::Unbound only
    QVariant (*expression)(const host::Form&) = nullptr;       // Source::Calculated only
    host::TwoDigitYear twoDigitYear = host::TwoDigitYear::NearestToday;  // date fields only
};

// A radio group over a SALARY column, with its label.
struct ChoiceRow {
    const char* label;
    int labelX, labelY;
    const char* name;
    host::Twips at;
    std::span<const host::RadioButtonSpec> buttons;
};

// A check box over a logical SALARY column, with its label.
struct CheckRow {
    const char* label;
    int labelX, labelY;
    const char* name;
    host::Twips at;
};

// A push button with its caption.
struct ButtonRow {
    const char* name;
    const char* caption;
    host::Twips at;
    const char* tip;  // what it does, for its tooltip
};

// Tab goes from one object to the next.
struct TabLink {
    const char* from;
    const char* to;
};

// The salary-history table frame.
struct HistoryFrame {
    const char* name;
    host::Twips at;
    std::span<const host::HistoryColumn> columns;
    int rowWidth, headerHeight, rowHeight;
    const char* caption;  // its name for screen readers: it has no label
};

// The employee list.
struct ListFrame {
    const char* name;
    host::Twips at;
    int rowTop, rowHeight, nameX;
    const char* caption;  // its name for screen readers: it has no label
};

// What one place holds.
struct PlaceContents {
    const char* place;  // a place of the form ("summaryInner", "page", ...)
    std::span<const TextRow> texts;
    std::span<const FieldRow> fields;
    std::span<const ChoiceRow> choices = {};
    std::span<const CheckRow> checks = {};
    std::span<const ButtonRow> buttons = {};
    std::span<const TabLink> tabLinks = {};
    std::span<const char* const> tabRing = {};  // a closed ring of tab stops
    const HistoryFrame* history = nullptr;       // laid before the fields
    const ListFrame* list = nullptr;
};

// In the order they are laid out, which is also the order of the tab stops.
const PlaceContents& summaryContents();
const PlaceContents& personalContents();
const PlaceContents& salaryContents();
const PlaceContents& calculatorContents();
const PlaceContents& panelAreaContents();
const PlaceContents& pageContents();

}  // namespace salary::forms
