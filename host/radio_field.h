#pragma once

#include "binding.h"
#include "geometry.h"

#include <QButtonGroup>
#include <QWidget>

#include <span>

namespace salary::host {

class Form;

// One button of a radio group: its caption, the value it stores, its place in the group.
struct RadioButtonSpec {
    const char* caption;
    const char* value;
    Twips at;
};

// A radio group over one field. The button whose value equals the field's shows as
// chosen; any other value, blank included, shows none chosen and is kept as it is.
// Choosing a button stores its value, which only edit mode allows.
class RadioField : public QWidget, public FieldObject {
    Q_OBJECT
public:
    RadioField(Form& form, QString fieldName, std::span<const RadioButtonSpec> buttons, QWidget* parent = nullptr);

    void refresh() override;
    void setEditable(bool editable) override;

private:
    void choose(int button);

    Form& form_;
    QString name_;
    std::span<const RadioButtonSpec> buttons_;
    QButtonGroup group_;
};

}  // namespace salary::host
