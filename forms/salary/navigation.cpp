#include "navigation.h"

#include "salary_form.h"

#include "host/key_names.h"
#include "host/services.h"

#include <QAction>
#include <QPainter>
#include <QPushButton>

namespace salary::forms {

using host::Event;
using host::EventInfo;
using host::RecordAction;

namespace {

enum class Glyph { BarLeft, Left, Right, RightBar };

struct RecordButton {
    const char* name;
    host::Twips at;  // in the navigation bar
    Glyph glyph;
    QSize bitmap;
    const char* key;   // the key of its action, with any modifiers
    const char* text;  // of its action
    const char* what;  // tooltip and accessible name: the button shows only a picture
};

constexpr RecordButton kRecordButtons[] = {
    {"First_Record", {7155, 0, 420, 390}, Glyph::BarLeft, {10, 16}, "Home", "First record", "First record (Home)"},
    {"Prev_Record", {7620, 15, 420, 375}, Glyph::Left, {11, 14}, "PgUp", "Previous record", "Previous record (Page Up)"},
    {"Next_Record", {8100, 0, 420, 390}, Glyph::Right, {12, 15}, "PgDown", "Next record", "Next record (Page Down)"},
    {"Last_Record", {8565, 0, 420, 390}, Glyph::RightBar, {12, 13}, "End", "Last record", "Last record (End)"},
};

QString actionName(const RecordButton& b) { return QLatin1String(b.name) + QLatin1String("Action"); }

// Shapes in the buttons' text colour on their own fill, drawn at the bitmap sizes of
// the buttons' pictures.
QPixmap glyphPixmap(Glyph glyph, QSize size, const QColor& ink) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const int w = size.width(), h = size.height();
    const auto triangle = [&](int x0, int x1, bool left) {
        const QPolygon tri = left ? QPolygon({QPoint(x1, 1), QPoint(x1, h - 2), QPoint(x0, h / 2)})
                                  : QPolygon({QPoint(x0, 1), QPoint(x0, h - 2), QPoint(x1, h / 2)});
        p.drawPolygon(tri);
    };
    switch (glyph) {
    case Glyph::BarLeft:
        p.drawRect(0, 1, 2, h - 3);
        triangle(3, w - 1, true);
        break;
    case Glyph::Left: triangle(1, w - 2, true); break;
    case Glyph::Right: triangle(1, w - 2, false); break;
    case Glyph::RightBar:
        triangle(0, w - 4, false);
        p.drawRect(w - 3, 1, 2, h - 3);
        break;
    }
    return pm;
}

// Holds back screen updates around the action, so that the steps of a move need not show one by
// one; each true must be followed by its false.
void move(SalaryForm& form, RecordAction a) {
    form.delayScreenUpdates(true);
    form.action(a);
    form.delayScreenUpdates(false);
}

void moveUnlessAtEnd(SalaryForm& form, RecordAction a, bool atEnd) {
    form.delayScreenUpdates(true);
    if (atEnd)
        host::services().Beep();
    else
        form.action(a);
    form.delayScreenUpdates(false);
}

// A blank number converts to 0, which Prev_Record takes as being at the start.
qint64 recordNumber(const SalaryForm& form) { return form.value("Record_Number").toLongLong(); }

}  // namespace

void addRecordButtons(SalaryForm& form) {
    for (const RecordButton& b : kRecordButtons) {
        auto* button = new QPushButton;
        button->setIcon(QIcon(glyphPixmap(b.glyph, b.bitmap, button->palette().color(QPalette::ButtonText))));
        button->setIconSize(b.bitmap);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(b.what));
        button->setAccessibleName(QString::fromLatin1(b.what));
        form.addObject(button, form.place("navBar"), b.name, b.at);
        // The button's key, as the window's action. It runs only from the form's key
        // filter, which sees the key in every object and with any modifiers; it is no
        // shortcut of its own, and in no menu: the forms' keys are theirs.
        auto* action = new QAction(QString::fromLatin1(b.text), form.window());
        action->setObjectName(actionName(b));
        action->setShortcut(QKeySequence(QString::fromLatin1(b.key), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WidgetShortcut);
        form.window()->addAction(action);
        const QString name = QString::fromLatin1(b.name);
        QObject::connect(action, &QAction::triggered, &form, [&form, name] { form.PushButton(name); });
    }
    // With no employees there is nowhere to go: every record button beeps.
    const auto noEmployees = [&form] { return form.nRecords() == 0; };
    form.setMethod("First_Record", Event::PushButton, [&form, noEmployees](EventInfo&) {
        if (noEmployees())
            moveUnlessAtEnd(form, RecordAction::DataBegin, true);
        else
            move(form, RecordAction::DataBegin);
    });
    form.setMethod("Last_Record", Event::PushButton, [&form, noEmployees](EventInfo&) {
        if (noEmployees())
            moveUnlessAtEnd(form, RecordAction::DataEnd, true);
        else
            move(form, RecordAction::DataEnd);
    });
    form.setMethod("Prev_Record", Event::PushButton, [&form](EventInfo&) {
        moveUnlessAtEnd(form, RecordAction::DataPriorRecord, recordNumber(form) <= 1);
    });
    // A new employee is past the last one; moving on stores it first, or says why not.
    form.setMethod("Next_Record", Event::PushButton, [&form](EventInfo&) {
        moveUnlessAtEnd(form, RecordAction::DataNextRecord,
                        recordNumber(form) >= form.nRecords() && !form.cursor().isNewRecord());
    });
}

void attachKeyFilter(SalaryForm& form) {
    form.setFormMethod(Event::KeyPhysical, [&form](EventInfo& info) {
        if (!info.isPreFilter())
            return;
        info.DisableDefault();
        const QString& key = info.VChar();
        for (const RecordButton& b : kRecordButtons) {
            QAction* action = form.window()->findChild<QAction*>(actionName(b), Qt::FindDirectChildrenOnly);
            if (action && key == host::virtualKeyName(action->shortcut()[0].key())) {
                action->trigger();
                return;
            }
        }
        if (key == QLatin1String("VK_F9") || key == QLatin1String("VK_F1"))
            return;
        info.doDefault();
    });
}

}  // namespace salary::forms
