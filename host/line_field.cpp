#include "line_field.h"

#include "form.h"
#include "services.h"
#include "values.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

namespace salary::host {

LineField::LineField(Form& form, Spec spec, QWidget* parent)
    : QLineEdit(parent), form_(form), spec_(std::move(spec)) {
    if (spec_.look == Look::Display) {
        setFrame(false);
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    } else {
        setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #808080; }"));
    }
    connect(this, &QLineEdit::textEdited, this, [this] { pending_ = true; });
    setEditable(alwaysTypeable());
}

bool LineField::alwaysTypeable() const {
    return spec_.binding.kind == Binding::Kind::Unbound && spec_.look == Look::Input;
}

std::optional<model::FieldType> LineField::fieldType() const {
    if (spec_.binding.kind == Binding::Kind::Column)
        return model::field(model::table(spec_.binding.table), spec_.binding.column).type;
    return spec_.unboundType;
}

void LineField::refresh() {
    if (pending_)
        return;
    const QVariant v = form_.value(spec_.name);
    const QString shown = formatValue(spec_.format, v);
    if (!inputMask().isEmpty() && v.isNull())
        clear();
    else
        setText(shown);
    setCursorPosition(0);
}

void LineField::setEditable(bool editable) {
    const bool typeable = spec_.look == Look::Input && (editable || alwaysTypeable());
    setReadOnly(!typeable);
    setFocusPolicy(spec_.binding.kind == Binding::Kind::RecordNumber ? Qt::NoFocus : Qt::StrongFocus);
    if (!spec_.picture.isEmpty())
        setInputMask(typeable ? inputMaskForPicture(spec_.picture) : QString());
    refresh();
}

std::optional<QVariant> LineField::parse(const QString& raw, QString* error) const {
    const QString caption = spec_.caption.isEmpty() ? spec_.name : spec_.caption;
    QString text = raw.trimmed();
    if (!spec_.picture.isEmpty() && !hasAcceptableInput()) {
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (!digits.isEmpty()) {
            *error = QStringLiteral("%1 expects a date as %2.").arg(caption, spec_.picture);
            return std::nullopt;
        }
        text.clear();
    }
    if (text.isEmpty())
        return QVariant();
    const auto type = fieldType().value_or(model::FieldType::Alpha);
    switch (type) {
    case model::FieldType::Alpha: return QVariant(raw);
    case model::FieldType::Date:
        if (auto d = DateVal(text))
            return QVariant(*d);
        *error = QStringLiteral("%1 expects a date as month-day-year, such as 3-16-1998.").arg(caption);
        return std::nullopt;
    case model::FieldType::Logical:
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        *error = QStringLiteral("%1 expects True or False.").arg(caption);
        return std::nullopt;
    case model::FieldType::Number:
    case model::FieldType::Money:
    case model::FieldType::Bcd:
        if (auto n = NumVal(text))
            return QVariant(*n);
        *error = QStringLiteral("%1 expects a number.").arg(caption);
        return std::nullopt;
    }
    return std::nullopt;
}

bool LineField::commitPending(QString* error) {
    if (!pending_)
        return true;
    const auto parsed = parse(text(), error);
    if (!parsed)
        return false;
    if (spec_.binding.kind == Binding::Kind::Column) {
        QString why;
        if (!form_.cursor().setValue(spec_.binding.table, spec_.binding.column, *parsed, &why)) {
            const QString caption = spec_.caption.isEmpty() ? spec_.name : spec_.caption;
            *error = QStringLiteral("%1: %2").arg(caption, why);
            return false;
        }
    } else if (!form_.setValue(spec_.name, *parsed)) {
        return true;
    }
    pending_ = false;
    refresh();
    return true;
}

void LineField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A message box or pop-up taking the focus is no leaving of the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    QString why;
    if (!commitPending(&why)) {
        services().MsgInfo(QStringLiteral("Value not accepted"), why);
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

void LineField::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QString why;
        if (!commitPending(&why))
            services().MsgInfo(QStringLiteral("Value not accepted"), why);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void LineField::discardPending() {
    pending_ = false;
    refresh();
}

}  // namespace salary::host
