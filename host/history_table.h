#pragma once

#include "binding.h"
#include "geometry.h"
#include "history_model.h"
#include "typed_input.h"

#include <QPointer>
#include <QTableView>

class QLineEdit;

namespace salary::host {

class Form;

// The history table frame: the history rows of the record shown, wider than
// the frame so that it scrolls sideways. Its current cell is the cursor's current
// history row and the current column; each column is an object of the form for
// arrive and depart (the form learns which through the widget's current-column
// property). In edit mode the typed columns take text as a line field does: what does
// not fit is refused with a message and stays in its cell.
class HistoryTable : public QTableView, public FieldObject, public Scalable {
    Q_OBJECT
public:
    struct Options {
        std::span<const HistoryColumn> columns;
        int rowWidth;      // twips, the columns together
        int headerHeight;  // twips
        int rowHeight;     // twips
    };

    HistoryTable(Form& form, Options options, QWidget* parent = nullptr);

    QString currentField() const;  // the field of the current column

    void refresh() override;
    bool commitPending(QString* error) override;
    void discardPending() override;
    bool hasPending() const override;
    void setEditable(bool editable) override;
    // Columns wide enough for the longest value their field holds, and only whole rows
    // in the frame.
    void rescale(double scale) override;

signals:
    // What the user typed into a cell was taken; before: the cell's value until then.
    void cellTyped(int row, const QString& field, const QVariant& before);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    // Tab and Shift+Tab pass over the columns the user does not type.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    friend class HistoryCellDelegate;
    class FrozenDates;

    int fittedColumnWidth(int column, double scale) const;
    void showWholeRowsOnly();
    // The date column stays in view over the others while the rows scroll sideways.
    void placeFrozenDates();
    // Scrolled sideways, a column starts where the frozen dates end, never under them:
    // the offsets the view may take are those, the nearest one in the direction moved.
    int alignedOffset(int offset, int direction) const;
    void keepColumnsBesideDates(int offset);
    void goToDate(int row);
    // A row just inserted: in view, its date being edited.
    void editNewRow(int row);

    void followCursor();
    TypedInput typedInputOf(int column) const;
    bool commitEditor(QString* error);
    bool storeOrTell();  // commits the open cell; false, the user told, when refused

    Form& form_;
    Options options_;
    HistoryModel model_;
    FrozenDates* frozen_ = nullptr;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editing_;
    int column_ = 0;
    int offset_ = 0;          // the sideways scroll last shown
    bool aligning_ = false;
    bool following_ = false;  // the view follows the cursor: no move of the user's
    bool moving_ = false;     // the user's move is under way: the view does not follow
};

}  // namespace salary::host
