#include "history_table.h"

#include "field_colors.h"
#include "form.h"
#include "geometry.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

namespace salary::host {

// The cell editor: a line with the column's picture. The table stores what is typed;
// leaving the cell by a key or by the focus going elsewhere stores it first and stays
// in the cell when it is refused.
class HistoryCellDelegate : public QStyledItemDelegate {
public:
    explicit HistoryCellDelegate(HistoryTable& table) : QStyledItemDelegate(&table), table_(table) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // The cell's own text must not show through what is typed over it.
        editor->setAutoFillBackground(true);
        followInputColors(editor, QStringLiteral("none"));
        const HistoryColumn& column = table_.model_.column(index.column());
        const QString picture = QString::fromLatin1(column.picture);
        if (!picture.isEmpty())
            editor->setInputMask(table_.typedInputOf(index.column()).type == model::FieldType::Date
                                     ? fullYearInputMask(picture)
                                     : inputMaskForPicture(picture));
        // No more characters than the column holds.
        const model::FieldDef& f =
            model::field(model::table(table_.form_.cursor().layout().history), QString::fromLatin1(column.field));
        if (f.type == model::FieldType::Alpha)
            editor->setMaxLength(f.size);
        table_.editor_ = editor;
        table_.editing_ = index;
        QObject::connect(editor, &QLineEdit::textEdited, &table_.form_, &Form::showWhetherStored);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        if (!line->isModified())  // what the user typed is never overwritten
            line->setText(index.data(Qt::EditRole).toString());
        // Keys in the cell are the table's keys: the form's filter sees them before
        // this delegate's, which was installed after the editor was made.
        editor->installEventFilter(&table_.form_);
    }

    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // An editor being destroyed is no QLineEdit any more: its last focus event is no leaving.
        if (auto* line = qobject_cast<QLineEdit*>(object); line && line == table_.editor_) {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                const bool leaves = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                                    key == Qt::Key_Enter;
                if (leaves && !table_.storeOrTell())
                    return true;
            } else if (event->type() == QEvent::FocusOut) {
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                // A message box or pop-up taking the focus is no leaving of the cell, and
                // a click elsewhere in the table is the table's to handle.
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                    QApplication::focusWidget() == &table_)
                    return true;
                if (!table_.storeOrTell()) {
                    QPointer<QLineEdit> editor = table_.editor_;
                    QTimer::singleShot(0, &table_, [editor] {
                        if (editor)
                            editor->setFocus(Qt::OtherFocusReason);
                    });
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    HistoryTable& table_;
};

// The date column again, over the table's own, while the table is scrolled sideways.
// It takes no focus: a click in it goes to the row's date in the table.
class HistoryTable::FrozenDates : public QTableView {
public:
    explicit FrozenDates(HistoryTable& table) : QTableView(&table), table_(table) {
        setModel(table.model());
        setSelectionModel(table.selectionModel());
        setFocusPolicy(Qt::NoFocus);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(table.verticalScrollMode());
        setFrameShape(QFrame::NoFrame);
        setWordWrap(false);
        verticalHeader()->hide();
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setHighlightSections(false);
        // Opaque in the page's own fill, over the columns scrolled beneath it.
        setBackgroundRole(QPalette::Window);
        viewport()->setBackgroundRole(QPalette::Window);
        connect(table.verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        hide();
    }

    void follow() {
        // A reset of the model may have shown the other columns again.
        for (int c = 1; c < model()->columnCount(); ++c)
            setColumnHidden(c, true);
        horizontalHeader()->setFixedHeight(table_.horizontalHeader()->height());
        verticalHeader()->setDefaultSectionSize(table_.verticalHeader()->defaultSectionSize());
        setColumnWidth(0, table_.columnWidth(0));
        const int frame = table_.frameWidth();
        setGeometry(frame + table_.verticalHeader()->width(), frame, table_.columnWidth(0),
                    table_.horizontalHeader()->height() + table_.viewport()->height());
        verticalScrollBar()->setValue(table_.verticalScrollBar()->value());
        setVisible(table_.horizontalScrollBar()->value() > 0);
        raise();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid())
            table_.goToDate(index.row());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

private:
    HistoryTable& table_;
};

HistoryTable::HistoryTable(Form& form, Options options, QWidget* parent)
    : QTableView(parent), form_(form), options_(options), model_(form.cursor(), options.columns) {
    setModel(&model_);
    setItemDelegate(new HistoryCellDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Always there, so that the rows the frame holds do not change with the scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);

    // Display look: the cells have no fill of their own.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    viewport()->setAutoFillBackground(false);

    frozen_ = new FrozenDates(*this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &HistoryTable::keepColumnsBesideDates);
    connect(&model_, &QAbstractItemModel::modelReset, this, &HistoryTable::placeFrozenDates);
    rescale(1.0);

    setProperty(kCurrentColumnProperty, currentField());
    // After the model has taken the new rows.
    connect(&form_.cursor(), &RecordCursor::currentChanged, this, &HistoryTable::followCursor);
    connect(&form_.cursor(), &RecordCursor::historyRowInserted, this, &HistoryTable::editNewRow);
    followCursor();
}

int HistoryTable::fittedColumnWidth(int column, double scale) const {
    const auto& columns = options_.columns;
    const std::size_t i = static_cast<std::size_t>(column);
    // Each column reaches from where it starts to where the next one does ...
    const int end = i + 1 < columns.size() ? columns[i + 1].x : options_.rowWidth;
    const int designed = twipsToPixels(end, scale) - twipsToPixels(columns[i].x, scale);
    // ... or further, when the longest value its field holds would not show whole.
    const model::FieldDef& f = model::field(model::table(form_.cursor().layout().history), QString::fromLatin1(columns[i].field));
    QString longest;
    switch (f.type) {
    case model::FieldType::Alpha: longest = QString(f.size, QLatin1Char('N')); break;
    case model::FieldType::Date: longest = formatValue(columns[i].format, QDate(2000, 12, 28)); break;
    default: longest = formatValue(columns[i].format, -9999999.99); break;
    }
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    int needed = fontMetrics().horizontalAdvance(longest) + padding;
    for (const QString& line : QString::fromLatin1(columns[i].heading).split('\n'))
        needed = std::max(needed, horizontalHeader()->fontMetrics().horizontalAdvance(line) + padding);
    return std::max(designed, needed);
}

void HistoryTable::rescale(double scale) {
    // The headings in the cells' font, whatever the style gives headers of their own.
    horizontalHeader()->setFont(font());
    horizontalHeader()->setFixedHeight(twipsToPixels(options_.headerHeight, scale));
    for (int c = 0; c < static_cast<int>(options_.columns.size()); ++c)
        setColumnWidth(c, fittedColumnWidth(c, scale));
    // The strip before the first column marks the rows.
    verticalHeader()->setFixedWidth(options_.columns.empty() ? 0 : twipsToPixels(options_.columns.front().x, scale));
    verticalHeader()->setDefaultSectionSize(
        std::max(twipsToPixels(options_.rowHeight, scale), fontMetrics().height() + 2));
    showWholeRowsOnly();
}

void HistoryTable::showWholeRowsOnly() {
    const auto at = placedAt(this);
    if (!at)
        return;
    const int frame = 2 * frameWidth();
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int chrome = frame + horizontalHeader()->height() + horizontalScrollBar()->sizeHint().height();
    const int designed = toPixels(*at, form_.scale()).height();
    const int rows = std::max(1, (designed - chrome) / rowHeight);
    resize(width(), chrome + rows * rowHeight);
}

void HistoryTable::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    placeFrozenDates();
    // The cell the user works in stays in view whatever the window does.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

int HistoryTable::alignedOffset(int offset, int direction) const {
    if (offset <= 0 || model_.columnCount() < 2)
        return std::max(offset, 0);
    const int dates = columnWidth(0);
    int below = 0;
    for (int c = 1; c < model_.columnCount(); ++c) {
        const int at = horizontalHeader()->sectionPosition(c) - dates;
        if (at == offset)
            return at;
        if (at > offset)
            return direction < 0 ? below : at;
        below = at;
    }
    return below;
}

void HistoryTable::keepColumnsBesideDates(int offset) {
    if (!aligning_) {
        const int aligned = alignedOffset(offset, offset - offset_);
        if (aligned != offset) {
            horizontalScrollBar()->setValue(aligned);  // comes back here with the aligned offset
            return;
        }
    }
    offset_ = offset;
    placeFrozenDates();
}

void HistoryTable::updateGeometries() {
    QTableView::updateGeometries();
    // Far enough to the right that the last columns, too, start beside the dates.
    QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() > 0)
        bar->setMaximum(std::max(bar->maximum(), alignedOffset(bar->maximum(), 1)));
}

void HistoryTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    int offset = 0;
    {
        const QScopedValueRollback aligning(aligning_, true);
        QTableView::scrollTo(index, hint);
        offset = horizontalScrollBar()->value();
        if (index.isValid() && index.column() > 0 && columnViewportPosition(index.column()) < columnWidth(0))
            offset = horizontalHeader()->sectionPosition(index.column()) - columnWidth(0);
        else
            offset = alignedOffset(offset, 1);
    }
    horizontalScrollBar()->setValue(offset);
    keepColumnsBesideDates(horizontalScrollBar()->value());
}

void HistoryTable::placeFrozenDates() {
    if (frozen_)
        frozen_->follow();
}

void HistoryTable::goToDate(int row) {
    if (editor_) {
        if (!storeOrTell()) {
            editor_->setFocus(Qt::OtherFocusReason);
            return;
        }
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
    }
    setFocus(Qt::MouseFocusReason);
    setCurrentIndex(model_.index(row, 0));
    scrollTo(currentIndex());
}

QString HistoryTable::currentField() const {
    return column_ < model_.columnCount() ? QString::fromLatin1(model_.column(column_).field) : QString();
}

TypedInput HistoryTable::typedInputOf(int column) const {
    const HistoryColumn& c = model_.column(column);
    return {QString::fromLatin1(c.heading).replace('\n', ' '),
            model::field(model::table(form_.cursor().layout().history), QString::fromLatin1(c.field)).type,
            QString::fromLatin1(c.picture)};
}

bool HistoryTable::commitEditor(QString* error) {
    if (!editor_ || !editor_->isModified() || !editing_.isValid())
        return true;
    const TypedInput input = typedInputOf(editing_.column());
    const auto parsed = parseTyped(input, editor_->text(), editor_->hasAcceptableInput(), error);
    if (!parsed)
        return false;
    QString why;
    const int row = editing_.row();
    const QString field = QString::fromLatin1(model_.column(editing_.column()).field);
    const QVariant before = form_.cursor().historyValue(row, field);
    if (!form_.cursor().setHistoryValue(row, field, *parsed, &why)) {
        *error = refusedValue(input, why);
        return false;
    }
    editor_->setModified(false);
    emit cellTyped(row, field, before);
    return true;
}

bool HistoryTable::storeOrTell() {
    QString why;
    if (commitEditor(&why))
        return true;
    tellNotAccepted(why);
    return false;
}

bool HistoryTable::commitPending(QString* error) { return commitEditor(error); }

void HistoryTable::discardPending() {
    if (editor_)
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
}

bool HistoryTable::hasPending() const { return editor_ && editor_->isModified(); }

void HistoryTable::refresh() { followCursor(); }

void HistoryTable::setEditable(bool editable) {
    if (!editable && editor_)
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                   QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void HistoryTable::followCursor() {
    if (moving_)
        return;
    const int row = form_.cursor().historyIndex();
    const QModelIndex target = row < 0 || row >= model_.rowCount() ? QModelIndex() : model_.index(row, column_);
    if (currentIndex() == target)
        return;
    // What was typed goes into its own row first; text that does not fit keeps its cell.
    QString ignored;
    if (editor_ && !commitEditor(&ignored))
        return;
    following_ = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    following_ = false;
}

void HistoryTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    column_ = current.column();
    setProperty(kCurrentColumnProperty, currentField());
    if (following_)
        return;
    // The user moved: the cell left departs on its own row, then the new one arrives.
    // Meanwhile the methods that run may show the fields again: the table stays put.
    {
        const QScopedValueRollback moving(moving_, true);
        const bool inFocus = form_.focusedObject().widget == this;
        if (current.row() != form_.cursor().historyIndex()) {
            if (inFocus)
                form_.focusObject({this, QString()});
            form_.cursor().moveToHistory(current.row());
        }
        if (inFocus)
            form_.focusObject({this, currentField()});
    }
    // Leaving a changed row may have put the rows back in date order.
    followCursor();
}

void HistoryTable::mousePressEvent(QMouseEvent* e) {
    if (editor_) {
        if (!storeOrTell()) {
            editor_->setFocus(Qt::OtherFocusReason);
            return;
        }
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
    }
    QTableView::mousePressEvent(e);
}

void HistoryTable::keyPressEvent(QKeyEvent* e) {
    // A modifier pressed on its way to a key the editor takes (Ctrl of Ctrl+A) is no
    // move out of the cell.
    const bool modifierAlone = e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift ||
                               e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta || e->key() == Qt::Key_AltGr;
    if (editor_ && !modifierAlone && !storeOrTell()) {
        editor_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QTableView::keyPressEvent(e);
}

void HistoryTable::editNewRow(int row) {
    if (row < 0 || row >= model_.rowCount())
        return;
    const QModelIndex date = model_.index(row, 0);
    setCurrentIndex(date);
    horizontalScrollBar()->setValue(0);
    scrollTo(date);
    if (editTriggers() == QAbstractItemView::NoEditTriggers)
        return;
    setFocus(Qt::OtherFocusReason);
    edit(date);
}

QModelIndex HistoryTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex from = currentIndex();
    const int columns = model_.columnCount();
    const int cells = model_.rowCount() * columns;
    if ((action != MoveNext && action != MovePrevious) || !from.isValid() || cells == 0)
        return QTableView::moveCursor(action, modifiers);
    // Row by row, as the table's own Tab goes, and round from the last cell to the first.
    int at = from.row() * columns + from.column();
    for (int i = 0; i < cells; ++i) {
        at = (at + (action == MoveNext ? 1 : cells - 1)) % cells;
        const int column = at % columns;
        if (model_.column(column).typed && !isColumnHidden(column))
            return model_.index(at / columns, column);
    }
    return from;
}

void HistoryTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Cleared first: moving on to the next cell opens its editor inside the call.
    if (editor == editor_) {
        editor_.clear();
        editing_ = QPersistentModelIndex();
    }
    QTableView::closeEditor(editor, hint);
}

}  // namespace salary::host
