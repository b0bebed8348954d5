#pragma once

#include "model/record.h"
#include "model/store.h"
#include "table_layout.h"

#include <QObject>
#include <QUndoStack>

#include <optional>
#include <vector>

namespace salary::host {

// What became of storing the changed rows, or of a move that stores them first.
struct PostResult {
    enum class Outcome { Stored, Unchanged, Refused, Conflict, ReadFailed };
    Outcome outcome = Outcome::Unchanged;
    QString message;
    bool ok() const { return outcome == Outcome::Stored || outcome == Outcome::Unchanged; }
    static PostResult of(const model::WriteResult& w);
};

// A value of the record the user changed but could not store because another user
// had changed the rows first: what is stored now, and what the user typed.
struct ConflictField {
    model::TableId table;
    QString field;
    QString rowTitle;      // a history row's: the layout's historyTitle; empty for the other rows
    QVariant historyDate;  // the history row's order value (its date) as the user has it
    QVariant theirs;
    QVariant mine;
    QString caption;  // how the form names the field; the cursor leaves it empty
};

enum class RecordAction { DataBegin, DataEnd, DataNextRecord, DataPriorRecord };

// The data view of one form: the current master row in key order, its detail row
// and its history rows in the order of their order field, with edit mode, all read
// and written through the layout's records. Values are changed only in edit mode;
// changed rows are stored together, in one transaction, when the record is left or
// edit mode ends. Only the rows shown are ever read.
class RecordCursor : public QObject {
    Q_OBJECT
public:
    RecordCursor(model::Store& store, TableLayout layout, QObject* parent = nullptr);

    model::Store& store() { return store_; }
    const model::RecordSource& records() const { return *records_; }
    const TableLayout& layout() const { return layout_; }

    PostResult open();  // shows the first record; ReadFailed when the store cannot be read
    qint64 nRecords() const { return count_; }
    qint64 recordNumber() const { return recordNumber_; }  // from 1; 0 when there are none
    bool hasRecord() const { return master_.has_value(); }

    PostResult action(RecordAction action);
    PostResult moveToRecordNumber(qint64 recordNumber);
    // The same when the caller knows the record's key, found by key, not position.
    PostResult moveToKey(qint64 recordNumber, const QString& key);
    // Rereads the current record as stored, dropping unstored changes.
    void reload();

    void Edit();
    PostResult EndEdit();  // stays in edit mode when the rows cannot be stored
    void cancelEdit();     // drops unstored changes and leaves edit mode
    // On a store that takes no changes: the values the rows hold now are kept as shown,
    // with nothing left to store, until the record is read again. For a calculation's
    // results, never for typed values.
    void keepShownUnstored();
    bool isedit() const { return edit_; }
    PostResult post();
    bool isDirty() const;

    QVariant value(model::TableId table, const QString& field) const;
    // A value of the current row that the store withheld from this user: it was never
    // read, and a field shows model::kWithheldText in its place.
    bool isWithheld(model::TableId table, const QString& field) const;
    // Changes a field of the current row of its table; refused outside edit mode or
    // when the value does not fit the field (*error says why).
    bool setValue(model::TableId table, const QString& field, const QVariant& v,
                  QString* error = nullptr);

    int historyCount() const { return static_cast<int>(history_.size()); }
    int historyIndex() const { return historyIndex_; }  // from 0; -1 when none
    // Leaving a changed row puts the history back in order first; the row moved to
    // stays current.
    bool moveToHistory(int index);
    // Puts the history rows in order now, as leaving the edited row would.
    void putHistoryInOrder();
    // Tells history rows apart for as long as they are shown, whatever their position.
    quint64 historyRowKey(int row) const;
    // The store's id of a history row; 0 for one not yet stored.
    qint64 historyRowId(int row) const { return row >= 0 && row < historyCount() ? history_[row].edited.rowId : 0; }
    // The history rows in the order of the order field (blank last), whatever order
    // the screen shows them in: the screen rows, edits not yet stored included.
    std::vector<int> historyRowsInOrder() const;
    // A new row left blank, or as insert made it.
    bool historyRowIsUntouched(int row) const {
        return row >= 0 && row < historyCount() && untouchedNewRow(history_[row]);
    }
    QVariant historyValue(int row, const QString& field) const;
    bool setHistoryValue(int row, const QString& field, const QVariant& v, QString* error = nullptr);

    // Record editing, in edit mode only. Insert shows a new row (a blank master row, or
    // a history row of the record shown, dated today when the order field is a date and
    // carrying the layout's fields of the row before) that is stored when left, like any
    // change; a new row left blank, or as insert made it, is dropped when it is left or
    // the rows are stored. Delete stores at once; the caller asks first.
    // Undo drops the unstored changes of the record shown or, when there are none,
    // takes back the last stored change (a deleted record comes back whole).
    PostResult insertRecord();
    PostResult insertHistoryRow();
    PostResult deleteRecord();
    PostResult deleteHistoryRow();
    // Takes back the last field edit while the record is not stored; then drops what
    // is left unstored; then takes back the last stored change.
    PostResult undo();
    PostResult redo();  // puts back the field edit undone last
    bool isNewRecord() const { return master_ && !master_->original; }

    // The record's rows as read differ from what is stored now: another user changed them.
    bool isStale() const;
    // Master rows came, went or changed their key since the record number and count
    // were read: both may be off until the cursor reads them again (reload).
    bool orderChangedElsewhere() const;
    // After a conflict: each value the user changed, beside what is stored now.
    std::vector<ConflictField> unstoredBesideStored() const;
    // Takes what is stored now as what the user's changes are made to, and stores them:
    // the values the user changed win, the others are as stored now.
    PostResult storeMineOverStored();

    // Field edits made between the two are one step of undo (a calculation's results);
    // with joinLast, they belong to the step before (what follows from an edit).
    void beginStep(bool joinLast = false);
    void endStep();

signals:
    void currentChanged();  // another record shown, or the same one reread
    void rowsMayHaveChanged();  // rows were stored, or reread: names shown elsewhere may be stale
    void valueChanged(model::TableId table, const QString& field);
    void historyRowChanged(int row);
    void historyIndexChanged(int row);
    void historyRowInserted(int row);  // after the history shows it, current
    void historyAboutToBeReordered();
    void historyReordered();
    void editModeChanged(bool edit);

private:
    class FieldEdits;
    struct FieldChange {
        model::TableId table;
        quint64 rowKey;
        QString field;
        QVariant before, after;
    };

    struct Row {
        std::optional<model::Record> original;  // as read; empty for a row not yet stored
        model::Record edited;
        quint64 key = 0;
        std::optional<model::Record> offered;  // a new history row as insert made it
        bool dirty() const { return !original || *original != edited; }
    };

    Row newRow(std::optional<model::Record> original, model::Record edited);
    // Reads the master row's detail and history rows and shows them; on a failed read
    // nothing changes.
    PostResult show(std::optional<model::Record> master, qint64 recordNumber);
    PostResult readFailure() const;
    bool historyBefore(const Row& a, const Row& b) const;
    bool historyInOrder() const;
    PostResult showNamed(const QString& name);
    bool newRecordLeftBlank() const;
    bool isBlankRow(const model::Record& r) const;
    // A new history row the user has not changed since it was inserted.
    bool untouchedNewRow(const Row& h) const;
    // Drops the current history row when it is an untouched new one; true when it did.
    bool dropUntouchedCurrentRow();
    PostResult store(const std::vector<model::RowChange>& changes, model::WriteResult* written = nullptr);
    bool personalWorthStoring() const;
    std::vector<model::RowChange> pendingChanges() const;
    void recordEdit(FieldChange change);
    void restore(const FieldChange& change, const QVariant& value);
    // The rows as stored now, with the user's changed values on top.
    void rebaseOnStored();
    // The record count and the key order's version as stored now; on a failed read
    // they stay as they were.
    void recount();
    bool checkEditable(const model::FieldDef& f, const QVariant& v, QVariant* normalized,
                       QString* error) const;

    model::Store& store_;
    TableLayout layout_;
    std::unique_ptr<model::RecordSource> records_;
    QString historyOrder_;  // the history's order field; empty when it has none
    qint64 count_ = 0;
    std::optional<qint64> orderVersion_;  // of the key order when count_ was read
    qint64 recordNumber_ = 0;
    bool edit_ = false;
    std::optional<Row> master_;
    Row personal_;
    std::vector<Row> history_;
    int historyIndex_ = -1;
    quint64 nextKey_ = 0;
    // What was shown when a new record was inserted, to go back to when it is dropped.
    std::optional<model::Record> beforeInsert_;
    qint64 beforeInsertNumber_ = 0;
    // Stored changes, last on top, as written (new history rows with their row ids).
    std::vector<std::vector<model::RowChange>> undoStack_;
    // Field edits not yet stored, one step each.
    QUndoStack edits_;
    int stepDepth_ = 0;
    bool stepStarted_ = false;  // the open step has its command on the stack
    bool restoring_ = false;
    bool shownUnstored_ = false;  // what differs from the rows as read is only shown
};

}  // namespace salary::host
