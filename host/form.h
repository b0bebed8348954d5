#pragma once

#include "binding.h"
#include "event.h"
#include "focus_regions.h"
#include "formats.h"
#include "geometry.h"
#include "record_cursor.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenuBar;
class QScrollArea;
class QTimer;

namespace salary::host {

class BacklogSealing;
class FormStatusBar;
class StoreWatch;

// A widget that holds several objects (a table frame's columns) names the one
// that has its focus in this property.
inline constexpr char kCurrentColumnProperty[] = "salaryCurrentColumn";

// An object that can have the focus: a widget, or a column of a table frame.
struct ObjectRef {
    QPointer<QWidget> widget;
    QString column;
    bool operator==(const ObjectRef& o) const { return widget == o.widget && column == o.column; }
};

// One open form: its window with a page larger than the window (it scrolls), the
// named objects laid on the page, their event methods, and its own view of the
// tables. Every object's event is given first to the form's own method (the
// pre-filter), then to the object's method or, when it has none, to its container's,
// then to the standard handling unless a method switched that off.
class Form : public QObject {
    Q_OBJECT
public:
    Form(QString formName, model::Store& store, TableLayout tables);
    ~Form() override;

    const QString& formName() const { return name_; }
    QWidget* window() const { return window_.get(); }
    QWidget* page() const { return page_; }
    RecordCursor& cursor() { return cursor_; }
    const RecordCursor& cursor() const { return cursor_; }
    FormStatusBar* statusBar() const { return statusBar_; }
    void setMenuBar(QMenuBar* bar);

    void setTitle(const QString& title);
    void setFormSize(int wTwips, int hTwips);
    void fillPage();
    // The page's objects at their designed size times this: the page grows with the
    // window, and never shrinks below its design (the window scrolls then).
    double scale() const { return scale_; }

    // Places a widget on its container (the page when null), names it and lets the
    // form see its events. Returns the widget.
    QWidget* addObject(QWidget* w, QWidget* container, const QString& name, const Twips& at);
    QWidget* object(const QString& name) const;  // any letter case; the first so named
    QList<QWidget*> objects(const QString& name) const;
    template <class W> W* objectAs(const QString& name) const { return qobject_cast<W*>(object(name)); }

    // A field name the methods read and write; several widgets may show one field.
    void bindField(const QString& name, Binding b, FieldObject* shownBy = nullptr);
    // The words the user sees beside a column's field, to name it in messages.
    void setCaption(model::TableId table, const QString& column, const QString& caption);
    // How a column's values are shown on the form, to show them alike elsewhere.
    void setDisplayFormat(model::TableId table, const QString& column, DisplayFormat format);
    // The caption of a column, or its name when the form gives it none; a value of it as
    // the form shows it.
    QString captionOf(model::TableId table, const QString& column) const;
    QString shownValue(model::TableId table, const QString& column, const QVariant& value) const;

    void setMethod(const QString& objectName, Event e, Method m);
    void setMethod(QWidget* object, Event e, Method m);  // for objects that have no name
    void setFormMethod(Event e, Method m);
    // A key the form takes before any shortcut or the widget does: the action's keys
    // travel through the methods as key events, and their standard handling runs the
    // action when `takes` allows (always when it is empty), else the key goes on to
    // the object.
    void addKeyAction(QAction* action, std::function<bool()> takes = {});

    // -- what the methods call --
    bool open();  // the form's open event; its standard handling opens the tables
    void show();
    void hide();
    void wait();   // runs the host's events until this form closes
    void Close();
    bool isClosed() const { return closed_; }

    // Runs an object's mouseDown methods as a left press on it does: the keyboard's way
    // to press a tab.
    void mouseDown(QWidget* object);
    // F6 and Shift+F6 move the focus between these regions of the page.
    void setFocusRegions(std::vector<FocusRegion> regions);

    void PushButton(const QString& buttonName);
    void pushButton(QWidget* button);
    void moveto(const QString& objectName);
    bool visible(const QString& objectName) const;
    void setVisible(const QString& objectName, bool shown);
    void delayScreenUpdates(bool hold);

    void Edit();
    PostResult EndEdit();
    bool isedit() const { return cursor_.isedit(); }
    PostResult action(RecordAction a);
    qint64 nRecords() const { return cursor_.nRecords(); }

    QVariant value(const QString& fieldName) const;
    bool setValue(const QString& fieldName, const QVariant& v);  // says why when refused
    bool isBlank(const QString& fieldName) const { return value(fieldName).isNull(); }

    // Table frames: the history rows of the record shown.
    int tableRecords(const QString& frameName) const;
    bool MovetoRecord(const QString& frameName, int n);  // n from 1
    // The record list's move: the row's key is known, so no counting of rows.
    bool moveToKey(qint64 recordNumber, const QString& key);

    void SendKeys(const QString& keyText);

    // Takes what is typed in the field in focus into its row before anything acts on
    // the record: a button, a record move or edit key, a command, closing the window.
    // False, with the user told and the focus left in the field, when it does not fit;
    // the action then does not run.
    bool acceptPendingEdit();
    // Stores the record shown now, the pending edit first.
    PostResult storeRecord();
    // Puts a conflict with another user's stored changes to the user, once. True when
    // the user's changes were stored and what was asked for can go on.
    bool settleConflict();

    // Changes other users store are looked for when the store tells of them, when the
    // window is activated and on a timer (every few seconds where the store tells
    // nothing): a record without unstored changes is read again at once, one with them
    // is marked as changed elsewhere.
    void lookForChangesElsewhere();
    void setRefreshInterval(int milliseconds);
    bool changedElsewhere() const { return changedElsewhere_; }
    // Before a calculation: the record is as stored now, or the user has settled the
    // difference. False when it is still not.
    bool ensureCurrent();
    // Typed or changed values of the record not yet stored.
    bool hasUnstoredChanges() const;
    // The title and the status line tell whether the record has unstored changes.
    void showWhetherStored();


    // The object with the focus changed (called by widgets that hold several objects,
    // such as a table frame's columns).
    void focusObject(const ObjectRef& ref);
    const ObjectRef& focusedObject() const { return focused_; }

    void refreshFields();
    void refreshFieldsShowing(model::TableId table, const QString& column);  // all of table when column is empty

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handlers {
        QHash<int, Method> byEvent;
    };
    struct FieldEntry {
        Binding binding;
        std::vector<FieldObject*> shownBy;
        QVariant localValue;
    };

    void dispatch(const ObjectRef& target, EventInfo& info);
    void dispatchFormEvent(EventInfo& info);
    QWidget* formObjectOf(QObject* watched) const;
    QString nameOf(const QWidget* w) const;
    bool handleKey(QWidget* object, QKeyEvent* key, QObject* receiver);
    // Esc: the field's value before the edit, then the record as stored.
    bool revertOnEscape(const QKeyEvent* k);
    static bool isUnusedAltLetter(const QKeyEvent* k);
    void tellRefused(const PostResult& r);
    // Commits the field in focus, then takes the step that stores; tells the user when
    // either is refused.
    PostResult afterCommit(const std::function<PostResult()>& step);
    void adopt(QWidget* w);
    void onEditModeChanged(bool edit);
    FieldEntry* field(const QString& name);
    const FieldEntry* field(const QString& name) const;
    bool closeRequested();
    QSize designedPageSize(double scale) const;  // the page's objects with a margin
    void fitPageToWindow();
    void rescaleObjects();
    // A shown value wider than its display field gets a smaller font, never a cut.
    void fitShownText(FieldObject* field);
    QFont scaledFont(const QWidget* w) const;

    QString name_;
    std::unique_ptr<QWidget> window_;
    QString title_;
    QScrollArea* scroll_ = nullptr;
    FormStatusBar* statusBar_ = nullptr;
    QWidget* page_ = nullptr;
    RecordCursor cursor_;
    QHash<QString, QList<QWidget*>> objectsByName_;  // lower-case names
    QHash<QString, Handlers> methods_;               // lower-case names
    QHash<const QWidget*, Handlers> unnamedMethods_;
    Handlers formMethods_;
    QHash<QString, FieldEntry> fields_;              // lower-case names
    QHash<QString, QString> captions_;               // by "table.column", lower case
    QHash<QString, DisplayFormat> formats_;          // by "table.column", lower case
    ObjectRef focused_;
    double scale_ = 1.0;
    bool sizedToPage_ = false;
    bool laidOut_ = false;
    FocusRegions* regions_ = nullptr;
    std::unique_ptr<StoreWatch> watch_;
    QTimer* refreshTimer_ = nullptr;
    BacklogSealing* backlogSealing_ = nullptr;
    bool looking_ = false;
    bool changedElsewhere_ = false;
    int holdDepth_ = 0;
    bool closed_ = false;
    bool hidden_ = false;  // by hide(), while another form works on the tables
    bool opened_ = false;
    QEvent* passingThrough_ = nullptr;
    struct KeyAction {
        QPointer<QAction> action;
        std::function<bool()> takes;
    };
    const KeyAction* keyActionOf(const QKeyEvent* key) const;
    std::vector<KeyAction> keyActions_;
    class WindowWatcher;
    friend class WindowWatcher;
};

}  // namespace salary::host
