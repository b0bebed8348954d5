/*
 * Moves one value between a form and a single-line editor. The user's edits only raise pending_;
 * commitPending parses the text and stores it through the cursor or the form, while refresh brings
 * the form's value back and leaves the line alone as long as an edit is pending. Gaining the focus
 * switches the line to its editing display; losing it commits first and switches back only when
 * the commit succeeds. Both flags have to be changed before applyPicture and refresh are called,
 * because those read them.
 */
#include "line_field.h"

#include "field_colors.h"
#include "form.h"

#include "model/personal_values.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace salary::host {

LineField::LineField(Form& form, Options options, QWidget* parent)
    : QLineEdit(parent), form_(form), options_(std::move(options)) {
    if (options_.look == Look::Display) {
        setFrame(false);
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    } else {
        followInputColors(this, QStringLiteral("1px solid palette(mid)"));
    }
    // textEdited comes from the user's editing and not from setText, so what refresh writes never
    // counts as pending.
    connect(this, &QLineEdit::textEdited, this, [this] { pending_ = true; });
    setEditable(alwaysTypeable());
}

// An unbound input line takes typing whatever setEditable is told; a display line never does.
bool LineField::alwaysTypeable() const {
    return options_.binding.kind == Binding::Kind::Unbound && options_.look == Look::Input;
}

std::optional<model::FieldType> LineField::fieldType() const {
    if (options_.binding.kind == Binding::Kind::Column)
        return model::field(model::table(options_.binding.table), options_.binding.column).type;
    return options_.unboundType;
}

void LineField::refresh() {
    if (pending_)
        return;
    const QVariant v = form_.value(options_.name);
    const QString before = text();
    const int caret = cursorPosition();
    // Tested before the value is formatted, so a withheld column shows the fixed text whatever it
    // holds. With a mask in place a null is cleared instead, which leaves the mask's blanks to
    // type into.
    if (options_.binding.kind == Binding::Kind::Column &&
        form_.cursor().isWithheld(options_.binding.table, options_.binding.column))
        setText(QString::fromLatin1(model::kWithheldText));
    else if (!inputMask().isEmpty() && v.isNull())
        clear();
    else
        setText(focused_ && !isReadOnly() ? focusedText(options_.format, v, options_.picture)
                                          : formatValue(options_.format, v));
    // Every field is shown again whenever any value changes: the caret stays put
    // unless this field's text did change.
    setCursorPosition(text() == before ? caret : 0);
}

void LineField::setEditable(bool editable) {
    const bool typeable = options_.look == Look::Input && (editable || alwaysTypeable());
    setReadOnly(!typeable);
    setFocusPolicy(options_.binding.kind == Binding::Kind::RecordNumber ? Qt::NoFocus : Qt::StrongFocus);
    applyPicture();
    refresh();
}

// A read-only line has no mask, since its display format need not fit one. A date being edited
// gets the four-digit-year mask, to match the text refresh shows while focused_ is set.
void LineField::applyPicture() {
    if (options_.picture.isEmpty())
        return;
    if (isReadOnly())
        setInputMask(QString());
    else if (focused_ && fieldType() == model::FieldType::Date)
        setInputMask(fullYearInputMask(options_.picture));
    else
        setInputMask(inputMaskForPicture(options_.picture));
}

TypedInput LineField::typedInput() const {
    return {options_.caption.isEmpty() ? options_.name : options_.caption, fieldType().value_or(model::FieldType::Alpha),
            options_.picture, options_.twoDigitYear};
}

bool LineField::commitPending(QString* error) {
    if (!pending_)
        return true;
    const TypedInput input = typedInput();
    const auto parsed = parseTyped(input, text(), hasAcceptableInput(), error);
    if (!parsed)
        return false;
    if (options_.binding.kind == Binding::Kind::Column) {
        QString why;
        if (!form_.cursor().setValue(options_.binding.table, options_.binding.column, *parsed, &why)) {
            *error = refusedValue(input, why);
            return false;
        }
    } else if (!form_.setValue(options_.name, *parsed)) {
        return true;
    }
    // Cleared first: refresh returns at once while an edit is pending, and the stored value would
    // not appear in its format.
    pending_ = false;
    refresh();
    return true;
}

void LineField::focusInEvent(QFocusEvent* e) {
    // Shown for editing before the line selects what it shows; text still pending
    // after a refusal stays as typed.
    if (!focused_ && !pending_) {
        focused_ = true;
        applyPicture();
        refresh();
    }
    focused_ = true;
    QLineEdit::focusInEvent(e);
}

void LineField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A message box or pop-up taking the focus is no leaving of the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    QString why;
    if (!commitPending(&why)) {
        tellNotAccepted(why);
        // Put off to the event loop because the focus is still moving to the other widget.
        // focused_ stays true, so the line keeps its editing mask and the refused text.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    focused_ = false;
    applyPicture();
    refresh();
}

void LineField::keyPressEvent(QKeyEvent* e) {
    // Enter commits without leaving the field. The key is not passed on to QLineEdit, so
    // returnPressed is not emitted.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QString why;
        if (!commitPending(&why))
            tellNotAccepted(why);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void LineField::discardPending() {
    pending_ = false;
    refresh();
}

}  // namespace salary::host
