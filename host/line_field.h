#pragma once

#include "binding.h"
#include "formats.h"
#include "typed_input.h"

#include <QLineEdit>

#include <optional>

namespace salary::host {

class Form;

// A one-line field. It shows its value in its display format, and while it has the
// focus a date with its four-digit year; where typing is allowed it takes only what
// the field's type allows, and text that does not fit is refused with a message
// naming the field while the text stays as typed.
class LineField : public QLineEdit, public FieldObject {
    Q_OBJECT
public:
    enum class Look { Input, Display };
    struct Options {
        QString name;
        QString caption;  // names the field in messages; the name when empty
        Binding binding;
        DisplayFormat format = DisplayFormat::None;
        Look look = Look::Input;
        QString picture;
        std::optional<model::FieldType> unboundType;  // type of a field bound to no table
        TwoDigitYear twoDigitYear = TwoDigitYear::NearestToday;  // date fields only
    };

    LineField(Form& form, Options options, QWidget* parent = nullptr);

    void refresh() override;
    bool commitPending(QString* error) override;
    void setEditable(bool editable) override;
    void discardPending() override;
    bool hasPendingText() const { return pending_; }
    bool hasPending() const override { return pending_; }
    const QString& fieldName() const { return options_.name; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::optional<model::FieldType> fieldType() const;
    TypedInput typedInput() const;
    bool alwaysTypeable() const;
    void applyPicture();

    Form& form_;
    Options options_;
    bool pending_ = false;
    bool focused_ = false;  // shows its value for editing: dates with four-digit years
};

}  // namespace salary::host
