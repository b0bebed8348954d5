#include "check_field.h"

#include "form.h"

namespace salary::host {

CheckField::CheckField(Form& form, QString fieldName, QWidget* parent)
    : QCheckBox(parent), form_(form), name_(std::move(fieldName)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        // Outside edit mode the row refuses the value and the box shows the stored one again.
        if (!form_.setValue(name_, checked))
            refresh();
    });
}

void CheckField::refresh() { setChecked(form_.value(name_).toBool()); }

void CheckField::setEditable(bool) { refresh(); }

}  // namespace salary::host
