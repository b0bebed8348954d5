#pragma once

#include "binding.h"

#include <QCheckBox>

namespace salary::host {

class Form;

// A check box over a logical field: checked for true; false and blank show it
// unchecked. Checking stores true and unchecking false, which only edit mode allows.
class CheckField : public QCheckBox, public FieldObject {
    Q_OBJECT
public:
    CheckField(Form& form, QString fieldName, QWidget* parent = nullptr);

    void refresh() override;
    void setEditable(bool editable) override;

private:
    Form& form_;
    QString name_;
};

}  // namespace salary::host
