/*
 * Runs one window of records, carrying input from the widgets to registered methods and values
 * between the widgets and the record cursor. eventFilter turns Qt events into EventInfo objects,
 * dispatch runs the form's method and then the object's, and the standard handling follows unless
 * a method disabled it. EndEdit, record actions and master moves go through afterCommit, which
 * first commits typed values and settles a conflict with another user's store. Bound fields are
 * redrawn on the cursor's signals. The timer, the store watch and window activation lead to
 * lookForChangesElsewhere, which reloads only while nothing here is unstored.
 */
#include "form.h"

#include "backlog_sealing.h"
#include "conflict_dialog.h"
#include "focus_outline.h"
#include "form_status_bar.h"
#include "key_names.h"
#include "store_wait_notice.h"
#include "store_watch.h"
#include "services.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace salary::host {
namespace {

// Marks the widgets given to addObject. formObjectOf and dispatch look for it while walking up the
// parents, so the inner widgets of a compound object are passed over in favour of the object
// itself.
const char* const kObjectProperty = "salaryFormObject";

// Object, field and named-method tables are filled and searched with this lower-case form; an
// access that bypassed it would miss names written in another case.
QString key(const QString& name) { return name.toLower(); }

// The column stays empty for a widget without the property, and dispatch then goes by the widget
// alone.
ObjectRef refOf(QWidget* w) {
    return {w, w ? w->property(kCurrentColumnProperty).toString() : QString()};
}

}  // namespace

// Sees the window's own events: activation is the form's arrive, closing goes
// through the form so that unstored changes are never dropped.
class Form::WindowWatcher : public QObject {
public:
    explicit WindowWatcher(Form* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // Both showing and activating the window send Arrive, so an arrive method can run twice
        // while a window comes up.
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
            if (e->type() == QEvent::WindowActivate)
                form_->lookForChangesElsewhere();
            EventInfo info(Event::Arrive, {}, false);
            form_->dispatchFormEvent(info);
        } else if (e->type() == QEvent::Close) {
            if (!form_->closeRequested()) {
                // Ignoring the event and stopping it here keeps the window open; when
                // closeRequested agrees, the event goes on and Qt closes the window.
                e->ignore();
                return true;
            }
        }
        return false;
    }

private:
    Form* form_;
};

Form::Form(QString formName, model::Store& store, TableLayout tables)
    : name_(std::move(formName)), window_(std::make_unique<QWidget>()), cursor_(store, std::move(tables)) {
    window_->setObjectName(name_);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(window_.get());
    scroll_->setFrameShape(QFrame::NoFrame);
    // A click on the page must not take the focus from the field that has it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("page"));
    page_->setAutoFillBackground(true);
    // The scroll area takes ownership of the page, which therefore goes when window_ is destroyed.
    scroll_->setWidget(page_);
    scroll_->setAlignment(Qt::AlignCenter);
    // Resizes of the viewport, not of the window, are what eventFilter answers with
    // fitPageToWindow.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_);
    statusBar_ = new FormStatusBar(window_.get());
    layout->addWidget(statusBar_);
    window_->installEventFilter(new WindowWatcher(this));
    connect(&cursor_, &RecordCursor::currentChanged, this, &Form::refreshFields);
    connect(&cursor_, &RecordCursor::valueChanged, this, &Form::refreshFieldsShowing);
    connect(&cursor_, &RecordCursor::historyIndexChanged, this,
            [this] { refreshFieldsShowing(cursor_.layout().history, {}); });
    connect(&cursor_, &RecordCursor::editModeChanged, this, &Form::onEditModeChanged);
    for (auto signal : {&RecordCursor::currentChanged, &RecordCursor::rowsMayHaveChanged})
        connect(&cursor_, signal, this, &Form::showWhetherStored);
    connect(&cursor_, &RecordCursor::valueChanged, this, &Form::showWhetherStored);
    connect(&cursor_, &RecordCursor::historyRowChanged, this, &Form::showWhetherStored);
    // No pointer is kept: the page is the outline's parent and deletes it.
    new FocusOutline(page_);
    // A notice that the record was changed elsewhere belongs to the record shown until now, so it
    // ends as soon as the cursor reports a new current one.
    connect(&cursor_, &RecordCursor::currentChanged, this, [this] {
        changedElsewhere_ = false;
        statusBar_->showChangedElsewhere(false);
        statusBar_->showRecord(cursor_.recordNumber(), cursor_.nRecords());
    });
    watch_ = std::make_unique<StoreWatch>(store, [this] { lookForChangesElsewhere(); });
    refreshTimer_ = new QTimer(this);
    // Where the store tells of changes, the timer only covers a connection that has
    // lost its notices.
    refreshTimer_->setInterval(watch_->hearsOfChanges() ? 30'000 : 3000);
    connect(refreshTimer_, &QTimer::timeout, this, &Form::lookForChangesElsewhere);
    backlogSealing_ = new BacklogSealing(store, this);
}

void Form::setMenuBar(QMenuBar* bar) { window_->layout()->setMenuBar(bar); }

// An empty takes means the action always uses its key. When takes returns false, the key goes on
// to the other handling in eventFilter as if the action had not been registered.
void Form::addKeyAction(QAction* action, std::function<bool()> takes) {
    keyActions_.push_back({action, std::move(takes)});
}

// Only shortcuts of a single stroke can match, and the action registered first wins when two share
// a key. Null tells the caller that the key belongs to no action of the form.
const Form::KeyAction* Form::keyActionOf(const QKeyEvent* key) const {
    // Keypad and Meta are not told apart: Ins on the keypad is Ins.
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QKeyCombination pressed(mods, Qt::Key(key->key()));
    for (const KeyAction& a : keyActions_)
        if (a.action)
            for (const QKeySequence& keys : a.action->shortcuts())
                if (keys.count() == 1 && keys[0] == pressed)
                    return &a;
    return nullptr;
}

void Form::setRefreshInterval(int milliseconds) { refreshTimer_->setInterval(milliseconds); }

void Form::lookForChangesElsewhere() {
    // Not while a dialog of the form's own waits for an answer, nor inside a look, nor
    // while a write of the store waits for another program's lock.
    if (looking_ || closed_ || hidden_ || !opened_ || QApplication::activeModalWidget() ||
        StoreWaitNotice::eventsInsideAWait())
        return;
    // The old value comes back on each way out, so the returns below need no reset. Without the
    // flag, a signal or event raised by the look or the reload could start a second look inside
    // the first.
    const QScopedValueRollback looking(looking_, true);
    const StoreWatch::Seen seen = watch_->lookAgain();
    if (seen == StoreWatch::Seen::Nothing)
        return;
    // Without word from the store, only the record shown is compared with it.
    if (seen == StoreWatch::Seen::CannotTell && !cursor_.isStale() && !cursor_.orderChangedElsewhere())
        return;
    // A reload would drop what the user has typed, so it happens only when nothing is waiting to
    // be stored. Otherwise a stale record is just flagged, and the conflict is settled later, in
    // ensureCurrent or when the record is stored.
    if (!hasUnstoredChanges()) {
        cursor_.reload();
        return;
    }
    if (cursor_.isStale()) {
        changedElsewhere_ = true;
        statusBar_->showChangedElsewhere(true);
    }
}

// True when the record shown is not known to have been changed elsewhere. Typed values are
// committed to the cursor before the conflict is settled, so that they are among the values the
// user is asked about.
bool Form::ensureCurrent() {
    lookForChangesElsewhere();
    if (!changedElsewhere_)
        return true;
    if (!acceptPendingEdit())
        return false;
    settleConflict();
    // Answers from the flag, which currentChanged clears, and not from settleConflict, whose
    // result is also false when the user takes the other user's values.
    return !changedElsewhere_;
}

Form::~Form() {
    // The widgets read the record cursor until they are gone, and hiding them sends
    // focus events: they go first, with no method left to run and nothing to store.
    closed_ = true;
    refreshTimer_->stop();
    methods_.clear();
    unnamedMethods_.clear();
    formMethods_ = {};
    disconnect(&cursor_, nullptr, this, nullptr);
    // The widgets' own events while they are destroyed are no longer the form's.
    scroll_ = nullptr;
    window_.reset();
}

void Form::setTitle(const QString& title) {
    title_ = title;
    showWhetherStored();
}

// A change can sit in two places: in the cursor once committed, or still as typed text in a field.
// Only fields bound to a column count for the second, so typing into an unbound field does not
// mark the record as unstored.
bool Form::hasUnstoredChanges() const {
    if (cursor_.isDirty())
        return true;
    for (const auto& entry : fields_)
        if (entry.binding.kind == Binding::Kind::Column)
            for (const FieldObject* o : entry.shownBy)
                if (o->hasPending())
                    return true;
    return false;
}

void Form::showWhetherStored() {
    const bool unstored = hasUnstoredChanges();
    window_->setWindowTitle(unstored ? title_ + QStringLiteral(" *") : title_);
    statusBar_->showUnstored(unstored);
}

void Form::setFormSize(int wTwips, int hTwips) { window_->resize(toPixels(wTwips, hTwips)); }

void Form::fillPage() {
    // Around the page, when the window is wider or taller than it scales to, the same fill.
    for (QWidget* w : {static_cast<QWidget*>(page_), scroll_->viewport()}) {
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
    }
}

QSize Form::designedPageSize(double scale) const {
    constexpr int kMargin = 60;  // twips right of and below the last object
    int right = 0, bottom = 0;
    // Only the page's direct children count, since an object in a container is placed relative to
    // that container. Hidden objects and those without a placement take no room.
    for (QWidget* w : page_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const auto at = placedAt(w); at && !w->isHidden()) {
            right = std::max(right, at->x + at->w);
            bottom = std::max(bottom, at->y + at->h);
        }
    return toPixels(right + kMargin, bottom + kMargin, scale);
}

void Form::fitPageToWindow() {
    const QSize design = designedPageSize(1.0);
    if (design.isEmpty())
        return;
    // This is the viewport's size as if no scroll bars were shown. Measuring the viewport itself
    // would let the bars change the scale, and the scale in turn the bars.
    const QSize room = scroll_->maximumViewportSize();
    // The tighter direction decides: a design of 800 by 600 in a room of 1200 by 750 gives
    // min(1.5, 1.25) = 1.25. A room of 400 by 600 gives 0.5, which is raised to 1, and the page
    // scrolls instead of shrinking.
    const double scale = std::max(1.0, std::min(double(room.width()) / design.width(),
                                                double(room.height()) / design.height()));
    // laidOut_ forces the first pass even when the computed scale equals the one the form starts
    // with. Later passes are skipped while the scale stays the same, because rescaling touches
    // every object.
    if (!laidOut_ || !qFuzzyCompare(scale, scale_)) {
        laidOut_ = true;
        scale_ = scale;
        rescaleObjects();
    }
    // Scaled up, the page fills the room it was scaled to, rounding never past it.
    const QSize page = designedPageSize(scale_);
    page_->setFixedSize(scale_ > 1.0 ? page.boundedTo(room) : page);
    // Where the page scrolls, the field the user works in stays in view.
    if (QWidget* f = QApplication::focusWidget(); f && page_->isAncestorOf(f))
        scroll_->ensureWidgetVisible(f);
}

namespace {

const char* const kBaseFontProperty = "salaryBaseFont";

}  // namespace

QFont Form::scaledFont(const QWidget* w) const {
    // A little less than the boxes: the glyphs of larger fonts grow faster than their
    // size, and a text must still fit the box it was designed for.
    QFont f = w->property(kBaseFontProperty).value<QFont>();
    // A font of 10 points at scale 2 becomes 10 * 2 * 0.95 = 19 points. A font sized in pixels
    // reports -1 points and is left as it is.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * (scale_ > 1.0 ? scale_ * 0.95 : 1.0));
    return f;
}

// Works in a fixed order: fonts, then geometry, then the objects' own rescale, then the shown
// texts. Each step may rely on the ones before it.
void Form::rescaleObjects() {
    QList<QWidget*> widgets = page_->findChildren<QWidget*>();
    widgets.prepend(page_);
    for (QWidget* w : widgets) {
        // A widget without a font of its own inherits the page's, which is scaled here too;
        // setting one on it would end that inheritance.
        if (w != page_ && !w->testAttribute(Qt::WA_SetFont))
            continue;
        // The design font is recorded once, before the first scaling. Starting from the current
        // font instead would multiply the scale again on each resize.
        if (!w->property(kBaseFontProperty).isValid())
            w->setProperty(kBaseFontProperty, w == page_ ? QApplication::font() : w->font());
        w->setFont(scaledFont(w));
    }
    for (QWidget* w : widgets)
        if (const auto at = placedAt(w))
            placeAt(w, *at, scale_);
    for (QWidget* w : widgets)
        if (auto* s = dynamic_cast<Scalable*>(w))
            s->rescale(scale_);
    for (auto& entry : fields_)
        for (FieldObject* o : entry.shownBy)
            fitShownText(o);
}

// Shrinks the text of a frameless, read-only line until it fits. It starts from the scaled design
// font each time, so a shorter text gets its full size back.
void Form::fitShownText(FieldObject* field) {
    auto* line = dynamic_cast<QLineEdit*>(field);
    if (!line || !line->isReadOnly() || line->hasFrame() || !line->property(kBaseFontProperty).isValid())
        return;
    QFont f = scaledFont(line);
    // A 10-point font is tried at 9.5, 9 and so on down to 7; a text still too wide at that size
    // stays cut off.
    const double smallest = f.pointSizeF() * 0.7;
    const int room = line->contentsRect().width() - 4;  // the line edit's own margins
    while (f.pointSizeF() > smallest && QFontMetrics(f).horizontalAdvance(line->text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != line->font())
        line->setFont(f);
}

// Without a container the object goes on the page itself. Several objects may share a name: object
// returns the one added first, while setVisible reaches them all. An unnamed object is not listed
// but still gets events.
QWidget* Form::addObject(QWidget* w, QWidget* container, const QString& name, const Twips& at) {
    w->setParent(container ? container : page_);
    placeAt(w, at, scale_);
    w->setObjectName(name);
    w->setProperty(kObjectProperty, true);
    if (!name.isEmpty())
        objectsByName_[key(name)].append(w);
    adopt(w);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        connect(button, &QAbstractButton::clicked, this, [this, button] { pushButton(button); });
    return w;
}

// A scroll area, table views included, receives its mouse events at the viewport, so the filter
// must sit there as well; formObjectOf then climbs from the viewport to the object. textEdited
// reports the user's typing only, not text set by refresh.
void Form::adopt(QWidget* w) {
    w->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        connect(line, &QLineEdit::textEdited, this, &Form::showWhetherStored);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        area->viewport()->installEventFilter(this);
}

QWidget* Form::object(const QString& name) const {
    const auto it = objectsByName_.find(key(name));
    return it == objectsByName_.end() || it->isEmpty() ? nullptr : it->first();
}

QList<QWidget*> Form::objects(const QString& name) const { return objectsByName_.value(key(name)); }

// Binding a name again replaces its binding but keeps the widgets already showing it. Without a
// widget the field can still be read and set by name.
void Form::bindField(const QString& name, Binding b, FieldObject* shownBy) {
    FieldEntry& entry = fields_[key(name)];
    entry.binding = std::move(b);
    if (shownBy) {
        entry.shownBy.push_back(shownBy);
        // Later changes arrive through onEditModeChanged, but a widget bound now must be given the
        // present mode.
        shownBy->setEditable(cursor_.isedit());
    }
}

namespace {

QString captionKey(model::TableId table, const QString& column) {
    // Column "NAME" of the table numbered 2 gives "2.name". Captions and formats share this key,
    // each in its own table.
    return QString::number(static_cast<int>(table)) + QLatin1Char('.') + column.toLower();
}

}  // namespace

void Form::setCaption(model::TableId table, const QString& column, const QString& caption) {
    if (!caption.isEmpty())
        captions_.insert(captionKey(table, column), caption);
}

void Form::setDisplayFormat(model::TableId table, const QString& column, DisplayFormat format) {
    formats_.insert(captionKey(table, column), format);
}

// A column without a caption is shown under its own name; setCaption ignores empty captions, so
// they cannot hide that name.
QString Form::captionOf(model::TableId table, const QString& column) const {
    return captions_.value(captionKey(table, column), column);
}

QString Form::shownValue(model::TableId table, const QString& column, const QVariant& value) const {
    return formatValue(formats_.value(captionKey(table, column), DisplayFormat::None), value);
}

Form::FieldEntry* Form::field(const QString& name) {
    const auto it = fields_.find(key(name));
    return it == fields_.end() ? nullptr : &it.value();
}

const Form::FieldEntry* Form::field(const QString& name) const {
    const auto it = fields_.find(key(name));
    return it == fields_.end() ? nullptr : &it.value();
}

// One method is kept for each object and event; setting another replaces it. Since it is found by
// name, it serves all objects that share the name.
void Form::setMethod(const QString& objectName, Event e, Method m) {
    methods_[key(objectName)].byEvent[static_cast<int>(e)] = std::move(m);
}

// For a widget that has no name to be found by. dispatch asks for this method before a named one
// of the same widget.
void Form::setMethod(QWidget* object, Event e, Method m) {
    unnamedMethods_[object].byEvent[static_cast<int>(e)] = std::move(m);
}

void Form::setFormMethod(Event e, Method m) { formMethods_.byEvent[static_cast<int>(e)] = std::move(m); }

QString Form::nameOf(const QWidget* w) const { return w ? w->objectName() : QString(); }

void Form::dispatchFormEvent(EventInfo& info) {
    info.setPreFilter(false);
    if (auto it = formMethods_.byEvent.find(static_cast<int>(info.kind())); it != formMethods_.byEvent.end())
        it.value()(info);
}

// The form's method runs first, with isPreFilter true, and then at most one method of the target
// or of an object containing it. Disabling the default in the first does not keep the second from
// running; the caller reads that flag only afterwards.
void Form::dispatch(const ObjectRef& target, EventInfo& info) {
    const int kind = static_cast<int>(info.kind());
    info.setPreFilter(true);
    if (auto it = formMethods_.byEvent.find(kind); it != formMethods_.byEvent.end())
        it.value()(info);
    info.setPreFilter(false);
    const auto runFrom = [&](const Handlers* handlers) {
        if (!handlers)
            return false;
        const auto h = handlers->byEvent.find(kind);
        if (h == handlers->byEvent.end())
            return false;
        h.value()(info);
        return true;
    };
    const auto named = [&](const QString& name) -> const Handlers* {
        const auto m = name.isEmpty() ? methods_.end() : methods_.find(key(name));
        return m == methods_.end() ? nullptr : &m.value();
    };
    const auto unnamed = [&](const QWidget* w) -> const Handlers* {
        const auto m = unnamedMethods_.find(w);
        return m == unnamedMethods_.end() ? nullptr : &m.value();
    };
    // In a table frame the current column's method goes before the frame's own; the frame is asked
    // only when the column has none for this event.
    if (runFrom(named(target.column)))
        return;
    // An event the object does not handle goes on to the object that contains it.
    for (QWidget* w = target.widget; w && w != page_ && w != window_.get(); w = w->parentWidget())
        if (w->property(kObjectProperty).toBool() && (runFrom(unnamed(w)) || runFrom(named(w->objectName()))))
            return;
}

// Climbs from the widget that got the event to the nearest marked object, so a cell editor or
// viewport counts as its table. Null for the page and for widgets outside any object, whose events
// are left to Qt.
QWidget* Form::formObjectOf(QObject* watched) const {
    for (auto* w = qobject_cast<QWidget*>(watched); w && w != page_; w = w->parentWidget())
        if (w->property(kObjectProperty).toBool())
            return w;
    return nullptr;
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (!scroll_)
        return false;
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::Resize)
            fitPageToWindow();
        return false;
    }
    // While the standard handling of an event runs, what Qt makes of it (passing it
    // on to containers) is no new event.
    if (passingThrough_ && (event == passingThrough_ || event->type() == passingThrough_->type()))
        return false;
    QWidget* object = formObjectOf(watched);
    if (!object)
        return false;
    // Sends the same event to the widget again. This filter sees it a second time, finds it in
    // passingThrough_ and lets it by. The outer value is restored afterwards because handling one
    // event can bring on another.
    const auto passThrough = [this, watched, event] {
        QEvent* outer = passingThrough_;
        passingThrough_ = event;
        QCoreApplication::sendEvent(watched, event);
        passingThrough_ = outer;
    };
    // Runs the event's methods; true when the event is done with (handled here).
    const auto run = [&](Event kind, QString vchar, std::function<void()> standard) {
        EventInfo info(kind, object->objectName(), true, std::move(vchar));
        info.setDefaultAction(std::move(standard));
        dispatch(refOf(object), info);
        // A method that called doDefault itself has already had the standard handling; doDefault
        // then does nothing more.
        if (!info.defaultDisabled())
            info.doDefault();
        // Done with here: it must not travel on to the container and be seen twice.
        event->accept();
        return true;
    };
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // The order decides who gets a key: an action of the form, then F6, then Esc, then the Alt
        // letters to be swallowed, and last the widget. An action whose takes refuses leaves the
        // key to the rest of the chain.
        return run(Event::KeyPhysical, virtualKeyName(k->key()), [this, k, passThrough] {
            const KeyAction* a = keyActionOf(k);
            if (a && (!a->takes || a->takes()))
                a->action->trigger();
            else if (!((regions_ && regions_->handleKey(k)) || revertOnEscape(k) || isUnusedAltLetter(k)))
                passThrough();
        });
    }
    case QEvent::ShortcutOverride:
        // The form's key actions are the form's: no line edit's own undo, nor a menu's
        // shortcut, takes their keys first.
        if (keyActionOf(static_cast<QKeyEvent*>(event))) {
            // Accepting this event makes Qt deliver the stroke as an ordinary key press instead of
            // a shortcut, and it then reaches the KeyPress case above.
            event->accept();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        return run(Event::MouseDown, {}, passThrough);
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::RightButton)
            return false;
        // The host's response to the right button, its pop-up menu, is the standard
        // handling of the release and nothing else.
        return run(Event::MouseRightUp, {}, [this, watched, m, passThrough] {
            passThrough();
            QContextMenuEvent menu(QContextMenuEvent::Mouse, m->position().toPoint(),
                                   m->globalPosition().toPoint(), m->modifiers());
            QEvent* outer = passingThrough_;
            // Marks the menu event as being passed through; otherwise the ContextMenu case below
            // would swallow it, because its reason is the mouse.
            passingThrough_ = &menu;
            QCoreApplication::sendEvent(watched, &menu);
            passingThrough_ = outer;
        });
    }
    case QEvent::ContextMenu:
        // Qt's own mouse-made menu event is swallowed, since the release above sends one and the
        // menu would otherwise open twice. A menu asked for from the keyboard goes through.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    case QEvent::FocusIn:
        focusObject(refOf(object));
        return false;
    default:
        return false;
    }
}

// Sends Depart to the old object and Arrive to the new one. A repeated notice for the same object
// and column does nothing, so callers need not check.
void Form::focusObject(const ObjectRef& ref) {
    if (ref == focused_)
        return;
    const ObjectRef old = focused_;
    // Set before the methods run, so a depart method that asks or moves the focus already finds
    // the new object here.
    focused_ = ref;
    if (old.widget) {
        EventInfo depart(Event::Depart, old.column.isEmpty() ? nameOf(old.widget) : old.column, true);
        dispatch(old, depart);
    }
    EventInfo arrive(Event::Arrive, ref.column.isEmpty() ? nameOf(ref.widget) : ref.column, true);
    dispatch(ref, arrive);
}

// The cursor is opened as the event's standard handling: an Open method can call doDefault to work
// with open tables, or disable it and leave the form closed to records. Until opened_ is true,
// lookForChangesElsewhere does nothing.
bool Form::open() {
    EventInfo info(Event::Open, {}, false);
    info.setDefaultAction([this] {
        const PostResult r = cursor_.open();
        if (!r.ok())
            tellRefused(r);
        opened_ = r.ok();
        if (opened_) {
            refreshTimer_->start();
            backlogSealing_->start();
        }
    });
    dispatchFormEvent(info);
    if (!info.defaultDisabled())
        info.doDefault();
    return opened_;
}

// A record with unstored changes is not reloaded, as that would drop them. The window is fitted to
// the page on the first call only, so a size the user chose later is kept.
void Form::show() {
    // A form hidden while another one worked shows the tables as they are stored now.
    if (hidden_ && !cursor_.isDirty())
        cursor_.reload();
    hidden_ = false;
    if (!sizedToPage_) {
        // Large enough for the whole page at its designed size, where the screen allows.
        sizedToPage_ = true;
        window_->layout()->activate();
        // What surrounds the page, such as the menu and status bars: a window of 900 by 700 with a
        // scroll area of 900 by 640 adds 60 pixels of height. The layout is activated first so
        // that both sizes are current.
        const QSize chrome = window_->size() - scroll_->size();
        QSize wanted = window_->size().expandedTo(designedPageSize(1.0) + chrome);
        if (const QScreen* screen = window_->screen())
            wanted = wanted.boundedTo(screen->availableGeometry().size());
        window_->resize(wanted);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Form::hide() {
    hidden_ = true;
    window_->hide();
}

// Blocks in its own event loop until the form closes. Hiding the form does not end the wait, and a
// form already closed returns at once.
void Form::wait() {
    if (closed_)
        return;
    QEventLoop loop;
    connect(this, &Form::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

// Decides whether the window may close: typed values are committed and the record is stored first.
// A refusal at either step keeps the window open with the values still in it. Once closed, later
// requests are granted without storing again.
bool Form::closeRequested() {
    if (closed_)
        return true;
    if (!acceptPendingEdit())
        return false;
    PostResult r = cursor_.post();
    if (r.outcome == PostResult::Outcome::Conflict) {
        // False also when the user chose the other user's values; the window then stays open and
        // shows them.
        if (!settleConflict())
            return false;
        r = cursor_.post();
    }
    if (!r.ok()) {
        tellRefused(r);
        return false;
    }
    closed_ = true;
    emit closed();
    return true;
}

// Goes through the window's close event, so WindowWatcher asks closeRequested just as when the
// user closes the window.
void Form::Close() { window_->close(); }

// True when the key was used here; false leaves Esc to the focused widget. Pending text is dropped
// in every field before the reload, since a field other than the focused one may still hold a
// refused value.
bool Form::revertOnEscape(const QKeyEvent* k) {
    if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier)
        return false;
    // The first Esc gives back what the field held before the typing ...
    if (auto* f = dynamic_cast<FieldObject*>(focused_.widget.data()); f && f->hasPending()) {
        f->discardPending();
        showWhetherStored();
        return true;
    }
    // ... or closes the cell editor of a table frame, which its own handling does ...
    if (QApplication::focusWidget() != focused_.widget || !isedit())
        return false;
    // ... and the next one gives back the record as it is stored.
    for (QWidget* w : window_->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<FieldObject*>(w))
            f->discardPending();
    if (cursor_.isDirty())
        cursor_.reload();
    showWhetherStored();
    return true;
}

bool Form::isUnusedAltLetter(const QKeyEvent* k) {
    // Alt with a letter is a menu's, or nothing: it never types the letter. (AltGr, which
    // types, comes with Ctrl on some systems and without Alt on others.)
    const auto mods = k->modifiers();
    // Alt+Q carries the text "q" and is swallowed; Alt+Left carries no text and goes on to the
    // widget.
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !k->text().isEmpty() && k->text().at(0).isPrint();
}

// Runs the methods only: no standard handling is attached, and a method's DisableDefault has no
// effect on the caller.
void Form::mouseDown(QWidget* object) {
    EventInfo info(Event::MouseDown, object->objectName(), true);
    dispatch(refOf(object), info);
}

void Form::setFocusRegions(std::vector<FocusRegion> regions) {
    delete regions_;
    regions_ = new FocusRegions(window_.get(), std::move(regions));
}

void Form::PushButton(const QString& buttonName) {
    if (QWidget* button = object(buttonName))
        pushButton(button);
}

// A typed value that its field refuses stops the push, so a button's method can rely on the cursor
// holding what the user typed.
void Form::pushButton(QWidget* button) {
    if (!acceptPendingEdit())
        return;
    EventInfo info(Event::PushButton, button->objectName(), true);
    dispatch(refOf(button), info);
}

void Form::moveto(const QString& objectName) {
    QWidget* w = object(objectName);
    if (!w || !acceptPendingEdit())
        return;
    w->setFocus(Qt::OtherFocusReason);
    // setFocus normally leads here through FocusIn, and this call then returns at once. It matters
    // when no such event comes, as in a window that is not active.
    focusObject(refOf(w));
}

bool Form::visible(const QString& objectName) const {
    const QWidget* w = object(objectName);
    // isHidden looks at the object itself and not at its parents, so an object in a window not on
    // screen can still count as visible. An unknown name gives false.
    return w && !w->isHidden();
}

void Form::setVisible(const QString& objectName, bool shown) {
    for (QWidget* w : objects(objectName))
        w->setVisible(shown);
}

// Calls nest: two holds need two releases before the window is drawn again. A release without a
// hold is ignored, so the depth does not go below zero.
void Form::delayScreenUpdates(bool hold) {
    if (hold) {
        if (holdDepth_++ == 0)
            window_->setUpdatesEnabled(false);
    } else if (holdDepth_ > 0 && --holdDepth_ == 0) {
        window_->setUpdatesEnabled(true);
    }
}

void Form::tellRefused(const PostResult& r) {
    services().MsgInfo(r.outcome == PostResult::Outcome::ReadFailed ? QStringLiteral("Store not read")
                                                                    : QStringLiteral("Record not stored"),
                       r.message);
}

void Form::Edit() { cursor_.Edit(); }

PostResult Form::EndEdit() {
    return afterCommit([&] { return cursor_.EndEdit(); });
}

PostResult Form::action(RecordAction a) {
    return afterCommit([&] { return cursor_.action(a); });
}

// Must succeed before the record is stored or left, or typed text would be missing from it. It
// stops at the first refusal, tells the reason and puts the focus back on that field; fields
// committed before it stay committed.
bool Form::acceptPendingEdit() {
    // The focused field first; then any other field still holding a typed value,
    // which a refused leaving leaves behind when the click that left it lands on a button.
    std::vector<FieldObject*> fields;
    if (auto* focused = dynamic_cast<FieldObject*>(focused_.widget.data()))
        fields.push_back(focused);
    for (QWidget* w : window_->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<FieldObject*>(w); f && w != focused_.widget)
            fields.push_back(f);
    for (FieldObject* f : fields) {
        QString why;
        if (!f->commitPending(&why)) {
            services().MsgInfo(QStringLiteral("Value not accepted"), why);
            if (auto* w = dynamic_cast<QWidget*>(f))
                w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// An unknown field reads as an invalid value, the same as a field without content. A record number
// of 0 or less reads as empty, so no "0" is shown when there is no record.
QVariant Form::value(const QString& fieldName) const {
    const FieldEntry* f = field(fieldName);
    if (!f)
        return {};
    switch (f->binding.kind) {
    case Binding::Kind::Column: return cursor_.value(f->binding.table, f->binding.column);
    case Binding::Kind::RecordNumber:
        return cursor_.recordNumber() > 0 ? QVariant(cursor_.recordNumber()) : QVariant();
    case Binding::Kind::Unbound: return f->localValue;
    case Binding::Kind::Calculated: return f->binding.expression();
    }
    return {};
}

// False for an unknown name and for the kinds that are only read. A column's widgets are redrawn
// by the cursor's valueChanged signal, but an unbound value has no such signal, so its widgets are
// refreshed here.
bool Form::setValue(const QString& fieldName, const QVariant& v) {
    FieldEntry* f = field(fieldName);
    if (!f)
        return false;
    switch (f->binding.kind) {
    case Binding::Kind::Column: return cursor_.setValue(f->binding.table, f->binding.column, v);
    case Binding::Kind::Unbound:
        f->localValue = v;
        for (FieldObject* o : f->shownBy)
            o->refresh();
        return true;
    case Binding::Kind::RecordNumber:
    case Binding::Kind::Calculated: return false;
    }
    return false;
}

// Only the fields showing the changed column are redrawn (and the calculated ones): a
// calculation writing every history row must not redraw the whole form for each.
void Form::refreshFieldsShowing(model::TableId table, const QString& column) {
    for (auto& entry : fields_) {
        const Binding& b = entry.binding;
        // Calculated fields are refreshed at any change, because the columns their expressions
        // read are not known here.
        const bool shows = b.kind == Binding::Kind::Calculated ||
                           (b.kind == Binding::Kind::Column && b.table == table &&
                            (column.isEmpty() || b.column.compare(column, Qt::CaseInsensitive) == 0));
        if (shows)
            for (FieldObject* o : entry.shownBy) {
                o->refresh();
                fitShownText(o);
            }
    }
}

void Form::refreshFields() {
    for (auto& entry : fields_)
        for (FieldObject* o : entry.shownBy) {
            o->refresh();
            fitShownText(o);
        }
}

void Form::onEditModeChanged(bool edit) {
    for (auto& entry : fields_)
        for (FieldObject* o : entry.shownBy)
            o->setEditable(edit);
}

// Any name other than the master frame's is taken as the history frame.
int Form::tableRecords(const QString& frameName) const {
    if (frameName.compare(cursor_.layout().masterFrame, Qt::CaseInsensitive) == 0)
        return static_cast<int>(cursor_.nRecords());
    return cursor_.historyCount();
}

bool Form::MovetoRecord(const QString& frameName, int n) {
    // A master move leaves the record and so goes through afterCommit; a history move stays within
    // it and commits nothing.
    if (frameName.compare(cursor_.layout().masterFrame, Qt::CaseInsensitive) == 0)
        return afterCommit([&] { return cursor_.moveToRecordNumber(n); }).ok();
    // Rows count from 1 here and from 0 in the cursor: record 1 is history index 0.
    return cursor_.moveToHistory(n - 1);
}

bool Form::moveToKey(qint64 recordNumber, const QString& key) {
    return afterCommit([&] { return cursor_.moveToKey(recordNumber, key); }).ok();
}

// Runs a step that may store the record. The step can run twice, the second time after the user
// chose to keep their own values, so it must bear repeating.
PostResult Form::afterCommit(const std::function<PostResult()>& step) {
    if (!acceptPendingEdit())
        return {PostResult::Outcome::Refused, QStringLiteral("A typed value does not fit its field.")};
    // The user has already been told why by acceptPendingEdit, so tellRefused is not called for
    // this result.
    PostResult r = step();
    if (r.outcome == PostResult::Outcome::Conflict) {
        if (!settleConflict())
            return r;
        r = step();
    }
    if (!r.ok())
        tellRefused(r);
    return r;
}

PostResult Form::storeRecord() {
    return afterCommit([this] { return cursor_.post(); });
}

// True only when the user's values were stored over the other user's; callers then repeat their
// step. False stops the step, also when the user chose to see the other values.
bool Form::settleConflict() {
    // Read before any reload, which would drop the unstored values that the question and the later
    // list need.
    auto fields = cursor_.unstoredBesideStored();
    for (ConflictField& f : fields)
        f.caption = captions_.value(captionKey(f.table, f.field));
    const QString name = cursor_.value(cursor_.layout().master, cursor_.layout().linkField).toString();
    switch (askConflictChoice(window_.get(), name, fields)) {
    case ConflictChoice::StoreMine: {
        const PostResult r = cursor_.storeMineOverStored();
        if (!r.ok())
            tellRefused(r);
        return r.ok();
    }
    case ConflictChoice::ShowTheirs: cursor_.reload(); return false;
    case ConflictChoice::ShowTheirsListMine:
        cursor_.reload();
        showUnstoredEdits(window_.get(), name, fields);
        return false;
    }
    return false;
}

// Each stroke is sent synchronously, so the methods it triggers have run before the next one goes
// out.
void Form::SendKeys(const QString& keyText) {
    bool ok = false;
    const auto strokes = parseKeyText(keyText, &ok);
    // The target is chosen once for all strokes: the focused widget if it belongs to an object of
    // this window, otherwise the object the form last noted as focused, and failing that the
    // window.
    QWidget* target = QApplication::focusWidget();
    if (!target || !formObjectOf(target) || target->window() != window_.get())
        target = focused_.widget ? focused_.widget.data() : window_.get();
    for (const KeyStroke& s : strokes) {
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
        QCoreApplication::sendEvent(target, &release);
    }
}

}  // namespace salary::host
