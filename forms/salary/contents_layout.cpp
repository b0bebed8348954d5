/*
 * Turns the constant tables of the panels and the page into objects on a SalaryForm.
 * layOutContents first builds every place through addPlace, which hands each row to the function
 * for its kind, and links the tab stops in a second pass. Those functions register their objects
 * on the form, and the ones for fields, radio groups, the check box and the history table also
 * bind them and set captions. The second pass finds objects by the names registered in the first,
 * so the two cannot be swapped or merged.
 */
#include "contents_layout.h"

#include "contents_rows.h"
#include "salary_form.h"

#include "host/check_field.h"
#include "host/record_list.h"
#include "host/history_table.h"
#include "host/tab_ring.h"

#include <QPushButton>

namespace salary::forms {

using host::Binding;
using host::LineField;

namespace {

// The values inside fields, the table frames' cells included: small enough that a
// date fills its narrow field.
QFont valueFont() { return QFont(QStringLiteral("Arial"), 9); }

QLabel* addText(SalaryForm& form, QWidget* place, const char* text, int x, int y) {
    // No size: the text takes what it needs.
    QLabel* label = host::makeText(text, host::FontFace::Arial10);
    form.addObject(label, place, {}, {x, y, 0, 0});
    return label;
}

// The label names its field for screen readers, as it does for the eye.
void addLabel(SalaryForm& form, QWidget* place, const char* label, int x, int y, QWidget* field,
              const QString& caption) {
    // A field with an empty label, such as ADDRESS1, gets no text object but still takes its
    // accessible name from the caption.
    if (*label)
        addText(form, place, label, x, y)->setBuddy(field);
    field->setAccessibleName(caption);
}

// The calculated binding keeps a reference to the form, so the form must outlive it. It calls the
// row's expression without a null test, so a Calculated row has to supply one.
Binding bindingOf(SalaryForm& form, const FieldRow& row) {
    switch (row.source) {
    case Source::Column: return Binding::columnOf(row.table, row.column);
    case Source::Unbound: return Binding::unbound();
    case Source::RecordNumber: return Binding::recordNumber();
    case Source::Calculated: return Binding::calculated([&form, e = row.expression] { return e(form); });
    }
    return Binding::unbound();
}

// What names a field in messages and to screen readers: its label, or for the fields
// without one, the heading above them or the label of the field they follow.
QString captionOf(const FieldRow& row) {
    struct Unlabelled {
        const char* name;
        const char* caption;
    };
    static constexpr Unlabelled kUnlabelled[] = {
        {"ADDRESS1", "Mailing Address, line 1"}, {"ADDRESS2", "Mailing Address, line 2"},
        {"CITY", "Mailing Address, city"},       {"STATE", "Mailing Address, state"},
        {"ZIP", "Mailing Address, ZIP code"},    {"WorkMonth", "Service Time, Month(s)"},
        {"WorkDay", "Service Time, Day(s)"},     {"NAME", "Employee"},
        {"Record_Number", "Record number"},      {"DOS", "Date of Seperation"},  // both kept hidden
    };
    // A label wins over the list and loses its colon: "Base Pay:" becomes "Base Pay". Without a
    // label the list is searched by the row's name, and a field found in neither place gets an
    // empty caption, so a new unlabelled field needs an entry in kUnlabelled.
    if (*row.label)
        return QString::fromLatin1(row.label).remove(':');
    for (const Unlabelled& u : kUnlabelled)
        if (qstrcmp(u.name, row.name) == 0)
            return QString::fromLatin1(u.caption);
    return {};
}

void addField(SalaryForm& form, QWidget* place, const FieldRow& row) {
    LineField::Options options{row.name, captionOf(row), bindingOf(form, row), row.format, row.look,
                         row.picture, std::nullopt, row.twoDigitYear};
    if (row.source == Source::Unbound)
        options.unboundType = row.unboundType;
    auto* field = new LineField(form, options);
    addLabel(form, place, row.label, row.labelX, row.labelY, field, options.caption);
    field->setFont(valueFont());
    // No more characters than the column holds.
    if (row.source == Source::Column) {
        const model::FieldDef& def = model::field(model::table(row.table), row.column);
        // Only Alpha columns take their character limit from the size in the column definition.
        if (def.type == model::FieldType::Alpha)
            field->setMaxLength(def.size);
    }
    // The object of a calculated field is registered without a name, while bindField still
    // receives the expression as the name. A lookup by object name therefore misses it, and
    // orderKeyboard finds it through fieldName instead.
    form.addObject(field, place, row.source == Source::Calculated ? QString() : QString(row.name), row.at);
    form.bindField(row.name, options.binding, field);
    // What names and shows the column elsewhere (messages, the change log): its input
    // field where it has one, else the first field that shows it.
    if (row.source == Source::Column &&
        (row.look == LineField::Look::Input || form.captionOf(row.table, row.column) == QLatin1String(row.column))) {
        // A form caption equal to the column's own name counts as not yet set. A display field
        // thus fills it in once and leaves it alone afterwards, while an input field overwrites
        // it, whichever of the two is laid out first.
        form.setCaption(row.table, row.column, options.caption);
        form.setDisplayFormat(row.table, row.column, row.format);
    }
    if (row.hidden)
        field->hide();
}

// The row's name serves as object name, bound field and SALARY column at once, so it must be
// spelled exactly as the column is.
void addChoice(SalaryForm& form, QWidget* place, const ChoiceRow& row) {
    const QString caption = QString::fromLatin1(row.label).remove(':');
    form.setCaption(model::TableId::Salary, row.name, caption);
    auto* group = new host::RadioField(form, row.name, row.buttons);
    addLabel(form, place, row.label, row.labelX, row.labelY, group, caption);
    form.addObject(group, place, row.name, row.at);
    form.bindField(row.name, Binding::columnOf(model::TableId::Salary, row.name), group);
}

void addCheck(SalaryForm& form, QWidget* place, const CheckRow& row) {
    const QString caption = QString::fromLatin1(row.label).remove(':');
    form.setCaption(model::TableId::Salary, row.name, caption);
    auto* box = new host::CheckField(form, row.name);
    addLabel(form, place, row.label, row.labelX, row.labelY, box, caption);
    form.addObject(box, place, row.name, row.at);
    form.bindField(row.name, Binding::columnOf(model::TableId::Salary, row.name), box);
}

void addButton(SalaryForm& form, QWidget* place, const ButtonRow& row) {
    auto* button = new QPushButton(row.caption);
    button->setToolTip(QString::fromLatin1(row.tip));
    button->setFont(host::formFont(host::FontFace::Arial10Bold));
    // No click is connected here; the button is only registered under its name.
    form.addObject(button, place, row.name, row.at);
}

void addHistory(SalaryForm& form, QWidget* place, const HistoryFrame& frame) {
    auto* table = new host::HistoryTable(
        form, {frame.columns, frame.rowWidth, frame.headerHeight, frame.rowHeight});
    table->setFont(valueFont());
    table->setAccessibleName(QString::fromLatin1(frame.caption));
    form.addObject(table, place, frame.name, frame.at);
    // Each column is a field the methods read and write on the current history row.
    for (const host::HistoryColumn& c : frame.columns) {
        // Every column is bound to the same table object, so a field name such as "PD#" leads to
        // the whole frame and not to a widget of its own.
        form.bindField(c.field, Binding::columnOf(model::TableId::Salhist, c.field), table);
        // A line break in a heading becomes a space in the caption: "Fund\nCode" is named "Fund
        // Code" in messages.
        form.setCaption(model::TableId::Salhist, c.field, QString::fromLatin1(c.heading).replace('\n', ' '));
        form.setDisplayFormat(model::TableId::Salhist, c.field, c.format);
    }
}

void addEmployeeList(SalaryForm& form, QWidget* place, const ListFrame& frame) {
    auto* list = new host::RecordList(form, {frame.rowTop, frame.rowHeight, frame.nameX});
    list->setFont(valueFont());
    list->setAccessibleName(QString::fromLatin1(frame.caption));
    form.addObject(list, place, frame.name, frame.at);
}

// The blocks run in the order in which the objects join the place, which is what Qt's default
// focus order follows. Moving a block changes the tab order wherever no later link overrides it.
void addPlace(SalaryForm& form, const PlaceContents& contents) {
    QWidget* place = form.place(contents.place);
    if (contents.history)
        addHistory(form, place, *contents.history);
    for (const TextRow& t : contents.texts)
        addText(form, place, t.text, t.x, t.y);
    for (const FieldRow& row : contents.fields)
        addField(form, place, row);
    for (const ChoiceRow& row : contents.choices)
        addChoice(form, place, row);
    for (const CheckRow& row : contents.checks)
        addCheck(form, place, row);
    for (const ButtonRow& row : contents.buttons)
        addButton(form, place, row);
    if (contents.list)
        addEmployeeList(form, place, *contents.list);
}

void linkTabStops(SalaryForm& form, const PlaceContents& contents) {
    // setTabOrder puts the second object right after the first. Both names must already be
    // registered on the form.
    for (const TabLink& link : contents.tabLinks)
        QWidget::setTabOrder(form.object(link.from), form.object(link.to));
    if (!contents.tabRing.empty()) {
        QList<QWidget*> ring;
        for (const char* name : contents.tabRing)
            ring.append(form.object(name));
        host::makeTabRing(form, ring);
    }
}

}  // namespace

void layOutContents(SalaryForm& form) {
    // The order also decides which display field names a column shown in several places, because
    // addField keeps the first such caption.
    const PlaceContents* places[] = {&summaryContents(),    &personalContents(),  &salaryContents(),
                                     &calculatorContents(), &panelAreaContents(), &pageContents()};
    for (const PlaceContents* p : places)
        addPlace(form, *p);
    // This needs a loop of its own because a link may cross places: the page's link runs from
    // SALARY to Employee_name, which is not among the page's own rows.
    for (const PlaceContents* p : places)
        linkTabStops(form, *p);
}

}  // namespace salary::forms
