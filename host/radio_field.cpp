#include "radio_field.h"

#include "form.h"
#include "page_objects.h"

#include <QRadioButton>

namespace salary::host {
namespace {

// A button the whole of whose box takes the click, its caption lying over it.
class RadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Where a button's caption text stands inside the button.
constexpr int kCaptionX = 250, kCaptionY = 50;

}  // namespace

RadioField::RadioField(Form& form, QString fieldName, std::span<const RadioButtonSpec> buttons, QWidget* parent)
    : QWidget(parent), form_(form), name_(std::move(fieldName)), buttons_(buttons) {
    setAttribute(Qt::WA_TranslucentBackground);
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        const Twips& at = buttons_[i].at;
        auto* button = new RadioButton(this);
        placeAt(button, at);
        // Keys on a button are the group's keys: the form's filter sees them first.
        button->installEventFilter(&form_);
        group_.addButton(button, i);
        button->setAccessibleName(QString::fromLatin1(buttons_[i].caption));
        QLabel* caption = makeText(QString::fromLatin1(buttons_[i].caption), FontFace::Arial10);
        caption->setParent(this);
        placeAt(caption, {at.x + kCaptionX, at.y + kCaptionY, 0, 0});
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!buttons_.empty())
        setFocusProxy(group_.button(0));
    connect(&group_, &QButtonGroup::idClicked, this, &RadioField::choose);
}

void RadioField::choose(int button) {
    // Outside edit mode the row refuses the value and the group shows the stored one again.
    if (!form_.setValue(name_, QString::fromLatin1(buttons_[button].value)))
        refresh();
}

void RadioField::refresh() {
    const QVariant v = form_.value(name_);
    // An exclusive group always keeps one button chosen; a value of no button needs none.
    group_.setExclusive(false);
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
        group_.button(i)->setChecked(!v.isNull() && v.toString() == QLatin1String(buttons_[i].value));
    group_.setExclusive(true);
}

void RadioField::setEditable(bool) { refresh(); }

}  // namespace salary::host
