#include "contents_layout.h"

#include "salary_form.h"

#include "host/line_field.h"

namespace salary::forms {

using host::Binding;
using host::DisplayFormat;
using host::LineField;
using host::Twips;
using model::TableId;

namespace {

struct FieldRow {
    const char* place;
    const char* label;  // empty for a field without label
    int labelX, labelY;
    const char* name;
    Twips at;
    TableId table;
    const char* column;  // empty for a field bound to no table
    DisplayFormat format;
    LineField::Look look;
};

using L = LineField::Look;
using F = DisplayFormat;

constexpr FieldRow kFields[] = {
    {"summaryInner", "Employee Name:", 240, 195, "Employee_name", {1773, 165, 3150, 300}, TableId::Salary, "NAME", F::None, L::Input},
    {"personalBox", "SSN:", 279, 188, "SSN", {804, 158, 1320, 300}, TableId::Salpers, "SSN", F::None, L::Input},
    {"salaryBox", "Net % increase (OCT - DEC):", 162, 2385, "Net_Pay1", {2787, 2370, 691, 300}, TableId::Salary, "Net_Pay1", F::WindowsNumber, L::Input},
    {"calcBox", "Base Pay:", 204, 360, "Base_Pay_Calc", {1149, 345, 2160, 300}, TableId::Salary, "", F::WindowsCurrency, L::Input},
};

void addField(SalaryForm& form, const FieldRow& row) {
    QWidget* place = form.place(row.place);
    if (*row.label) {
        auto* label = host::makeText(row.label, host::FontFace::Arial10);
        label->adjustSize();
        form.addObject(label, place, {}, {row.labelX, row.labelY, 0, 0});
        label->adjustSize();
    }
    const bool bound = *row.column != '\0';
    LineField::Spec spec{row.name, QString(row.label).remove(':'),
                         bound ? Binding::columnOf(row.table, row.column) : Binding::unbound(),
                         row.format, row.look, {}, std::nullopt};
    if (!bound)
        spec.unboundType = model::FieldType::Money;
    auto* field = new LineField(form, spec);
    form.addObject(field, place, row.name, row.at);
    form.bindField(row.name, spec.binding, field);
}

}  // namespace

void layOutContents(SalaryForm& form) {
    for (const FieldRow& row : kFields)
        addField(form, row);
    form.bindField("Record_Number", Binding::recordNumber());
}

}  // namespace salary::forms
