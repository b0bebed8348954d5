/*
 * Holds one master row with its detail and history rows, each as the record read and the record
 * edited, and stores the differences together. The moves and EndEdit() go through post() first: it
 * drops untouched new rows, has pendingChanges() list what differs, applies the list and rereads
 * the record through show(). Reads report failure only through readFailure(), so it is asked after
 * a read and before the result is used. Edits pass checkEditable() and are recorded for undo
 * before the signals go out. Each row carries a key of its own, by which it is found again after
 * the history is dropped from or sorted.
 */
#include "record_cursor.h"

#include "model/personal_values.h"

#include <QDate>

#include <algorithm>

namespace salary::host {

using model::Record;
using model::RowChange;
using model::TableId;

// Only Refused and Conflict carry the store's message. Unchanged has no case here: it is the
// default result, returned when there was nothing to store.
PostResult PostResult::of(const model::WriteResult& w) {
    switch (w.outcome) {
    case model::WriteOutcome::Stored: return {Outcome::Stored, {}};
    case model::WriteOutcome::Refused: return {Outcome::Refused, w.message};
    case model::WriteOutcome::Conflict: return {Outcome::Conflict, w.message};
    }
    return {};
}

// Members are initialised in the order the class declares them, so layout_ already holds its value
// when records_ and historyOrder_ are made from it. They must stay declared after it.
RecordCursor::RecordCursor(model::Store& store, TableLayout layout, QObject* parent)
    : QObject(parent),
      store_(store),
      layout_(std::move(layout)),
      records_(layout_.records(store)),
      historyOrder_(QString::fromLatin1(model::table(layout_.history).orderField)) {}

// No error gives a default result, which is Unchanged and counts as ok(), so callers need only
// test for !ok().
PostResult RecordCursor::readFailure() const {
    if (records_->readError().isEmpty())
        return {};
    return {PostResult::Outcome::ReadFailed,
            QStringLiteral("The store cannot be read: %1").arg(records_->readError())};
}

// The counter is raised before use, so the first key is 1 and 0 stays free to mean no row. A
// reread row gets a new key: keys hold only until the next show().
RecordCursor::Row RecordCursor::newRow(std::optional<Record> original, Record edited) {
    return Row{std::move(original), std::move(edited), ++nextKey_, std::nullopt};
}

PostResult RecordCursor::open() {
    const auto order = records_->orderVersion();
    const qint64 count = records_->count();
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    auto first = records_->first();
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    // Set only after both reads succeeded, so a failure in either leaves the count and version as
    // they were.
    count_ = count;
    orderVersion_ = order;
    // With no records, first is empty and show() makes the record number 0 in spite of the 1
    // passed here.
    return show(std::move(first), 1);
}

void RecordCursor::recount() {
    // The version first: a change after it is seen as one at the next look.
    const auto order = records_->orderVersion();
    const qint64 count = records_->count();
    if (!readFailure().ok())
        return;
    orderVersion_ = order;
    count_ = count;
}

bool RecordCursor::orderChangedElsewhere() const { return records_->orderVersion() != orderVersion_; }

// Everything is read into locals and moved to the members only when all reads have succeeded.
// Assigning earlier could leave one record's master row beside another's history.
PostResult RecordCursor::show(std::optional<Record> shown, qint64 recordNumber) {
    std::optional<Row> master;
    Row personal = newRow(std::nullopt, Record::blank(layout_.detail));
    std::vector<Row> history;
    if (shown) {
        const QString name = shown->name();
        master = newRow(shown, *shown);
        auto p = records_->detailOf(name);
        if (PostResult failed = readFailure(); !failed.ok())
            return failed;
        // A master row without a detail row gets a blank one that already carries the link. It has
        // no original, so it would be inserted, but only once personalWorthStoring() finds a value
        // in it.
        if (p)
            personal = newRow(p, *p);
        else
            personal.edited.setValue(layout_.linkField, name);
        auto rows = records_->historyOf(name);
        if (PostResult failed = readFailure(); !failed.ok())
            return failed;
        for (auto& h : rows)
            history.push_back(newRow(h, h));
    }
    master_ = std::move(master);
    shownUnstored_ = false;
    personal_ = std::move(personal);
    history_ = std::move(history);
    edits_.clear();  // what they undid is stored, or was dropped
    // The first history row becomes current. Callers that want another one call moveToHistory()
    // afterwards.
    historyIndex_ = history_.empty() ? -1 : 0;
    recordNumber_ = master_ ? recordNumber : 0;
    emit currentChanged();
    return {};
}

// The number is taken from the caller and only shown; the key alone decides which record is read.
// When the key is not found the record shown stays. The result is that of post(), so the caller
// learns whether leaving the record stored anything.
PostResult RecordCursor::moveToKey(qint64 n, const QString& key) {
    PostResult stored = post();
    if (!stored.ok())
        return stored;
    auto e = records_->withKey(key);
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    if (e)
        if (PostResult shown = show(e, n); !shown.ok())
            return shown;
    return stored;
}

void RecordCursor::reload() {
    emit rowsMayHaveChanged();
    // A record not yet stored has no key to be read again by, so the first record is shown
    // instead.
    if (!master_ || !master_->original) {
        open();
        return;
    }
    // The key as read, not as edited: a key the user has typed but not stored would not be found.
    const QString name = master_->original->name();
    // Records may have come or gone before this one elsewhere: its number is read again.
    recount();
    if (auto e = records_->withKey(name)) {
        // show() makes the first history row current, so the position is remembered here and
        // restored if the reread history is still long enough.
        const int keep = historyIndex_;
        show(e, records_->positionOf(name) + 1);
        if (keep >= 0 && keep < historyCount())
            moveToHistory(keep);
    } else if (readFailure().ok()) {
        // The record is gone, so the one now at its number is shown, or the last. At record 5 with
        // 4 left, min(5, 4) is 4 and at(3) is read. With none left the position is held at 0 and
        // the number is 0.
        show(records_->at(std::max<qint64>(0, std::min(recordNumber_, count_) - 1)),
             std::min(recordNumber_, count_));
    }
}

PostResult RecordCursor::action(RecordAction a) {
    PostResult stored = post();
    if (!stored.ok())
        return stored;
    std::optional<Record> target;
    qint64 number = 0;
    switch (a) {
    case RecordAction::DataBegin:
    case RecordAction::DataEnd: {
        // The last record's number is the count, so the count must be fresh before it is used
        // below.
        recount();
        if (PostResult failed = readFailure(); !failed.ok())
            return failed;
        const bool begin = a == RecordAction::DataBegin;
        target = begin ? records_->first() : records_->last();
        number = begin ? 1 : count_;
        break;
    }
    case RecordAction::DataNextRecord:
        if (!master_)
            return stored;
        // The neighbour is found by key, so records added or removed elsewhere do not make the
        // step skip or repeat one. The number merely moves by one and can be off until it is read
        // again.
        target = records_->after(master_->edited.name());
        number = recordNumber_ + 1;
        break;
    case RecordAction::DataPriorRecord:
        if (!master_)
            return stored;
        target = records_->before(master_->edited.name());
        number = recordNumber_ - 1;
        break;
    }
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    // Past either end there is nothing to show: the record shown stays.
    if (!target && (a == RecordAction::DataNextRecord || a == RecordAction::DataPriorRecord))
        return stored;
    // An empty target gets here only from DataBegin or DataEnd, when there are no records; show()
    // then clears the form.
    if (PostResult shown = show(std::move(target), number); !shown.ok())
        return shown;
    return stored;
}

PostResult RecordCursor::moveToRecordNumber(qint64 n) {
    PostResult stored = post();
    if (!stored.ok())
        return stored;
    // Checked after post(), which may have changed the count. A number out of range leaves the
    // record shown, with its changes already stored.
    if (n < 1 || n > count_)
        return stored;
    // Record numbers start at 1, positions at 0: record 3 is read at position 2.
    auto e = records_->at(n - 1);
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    if (e)
        if (PostResult shown = show(e, n); !shown.ok())
            return shown;
    return stored;
}

void RecordCursor::Edit() {
    if (edit_)
        return;
    edit_ = true;
    emit editModeChanged(true);
}

PostResult RecordCursor::EndEdit() {
    // Stored before the mode changes, so that rows which were refused can still be corrected in
    // edit mode.
    PostResult stored = post();
    if (!stored.ok())
        return stored;
    if (edit_) {
        edit_ = false;
        emit editModeChanged(false);
    }
    return stored;
}

void RecordCursor::cancelEdit() {
    reload();
    if (edit_) {
        edit_ = false;
        emit editModeChanged(false);
    }
}

void RecordCursor::keepShownUnstored() {
    // isDirty() and pendingChanges() both look at this flag and report nothing while it is set.
    // show() clears it.
    shownUnstored_ = true;
    edits_.clear();
    emit rowsMayHaveChanged();
}

// A detail row that was read counts when it differs. A new one counts only when a field after the
// first holds a value, so a row with nothing but its key is not stored.
bool RecordCursor::personalWorthStoring() const {
    if (personal_.original)
        return personal_.dirty();
    for (std::size_t i = 1; i < personal_.edited.values.size(); ++i)
        if (!personal_.edited.values[i].isNull())
            return true;
    return false;
}

// A new master row has no original and is therefore dirty even while blank. New history rows count
// only once the user has changed them.
bool RecordCursor::isDirty() const {
    if (shownUnstored_)
        return false;
    if (master_ && master_->dirty())
        return true;
    if (personalWorthStoring())
        return true;
    for (const auto& h : history_)
        if (h.dirty() && !untouchedNewRow(h))
            return true;
    return false;
}

// The order matters: a new master row goes first so that its details have a row to belong to,
// while a changed one goes last. When key A becomes B, the details are written under A, and the
// master update from A to B then carries them along.
std::vector<RowChange> RecordCursor::pendingChanges() const {
    std::vector<RowChange> changes;
    if (!master_ || shownUnstored_)
        return changes;
    // Detail rows keep the key they were read with: the details of a master row whose
    // key changed are carried along by the store when the master row is written, after them.
    const bool masterIsNew = !master_->original;
    const QString detailName = masterIsNew ? master_->edited.name() : master_->original->name();
    auto detail = [&](const Row& row) {
        Record after = row.edited;
        // Set on each detail row as it is written, since the name of a new master row may have
        // been typed after the row was made.
        after.setValue(layout_.linkField, detailName);
        if (row.original)
            changes.push_back({RowChange::Kind::Update, *row.original, after});
        else
            changes.push_back({RowChange::Kind::Insert, {}, after});
    };
    if (masterIsNew)
        changes.push_back({RowChange::Kind::Insert, {}, master_->edited});
    if (personalWorthStoring())
        detail(personal_);
    // An untouched new row is dirty too, for want of an original, and would be inserted here.
    // post() erases such rows before it asks for the changes.
    for (const auto& h : history_)
        if (h.dirty())
            detail(h);
    if (!masterIsNew && master_->dirty())
        changes.push_back({RowChange::Kind::Update, *master_->original, master_->edited});
    return changes;
}

PostResult RecordCursor::post() {
    // Nothing was entered in the new record, so it is dropped and the record shown before the
    // insert comes back. The result is Unchanged, and a move goes on from there.
    if (newRecordLeftBlank()) {
        show(beforeInsert_, beforeInsertNumber_);
        return {};
    }
    // Shown as gone even when nothing is left to store.
    const auto untouched = [this](const Row& h) { return untouchedNewRow(h); };
    if (std::any_of(history_.begin(), history_.end(), untouched)) {
        emit historyAboutToBeReordered();
        std::erase_if(history_, untouched);
        // Keeps the index within the shortened list: if the last of three rows was current and is
        // dropped, 2 becomes 1. If no rows are left it becomes -1.
        historyIndex_ = std::min(historyIndex_, historyCount() - 1);
        emit historyReordered();
    }
    auto changes = pendingChanges();
    if (changes.empty())
        return {};
    model::WriteResult w;
    const PostResult stored = store(changes, &w);
    if (!stored.ok())
        return stored;
    // Reread what was stored: new row ids, dates that reorder the history.
    const qint64 currentRowId = historyIndex_ >= 0 ? history_[historyIndex_].edited.rowId : 0;
    std::size_t inserted = 0;
    for (auto& h : history_)
        if (!h.original && inserted < w.insertedRowIds.size())
            h.edited.rowId = w.insertedRowIds[inserted++];
    const QString name = master_->edited.name();
    // A new record or a new key takes another place in the key order, so count and number are read
    // again; position 4 is record 5. Otherwise the number still holds.
    const bool moved = !master_->original || master_->original->name() != name;
    if (moved)
        recount();
    show(records_->withKey(name), moved ? records_->positionOf(name) + 1 : recordNumber_);
    for (int i = 0; i < historyCount(); ++i)
        if (history_[i].edited.rowId == currentRowId && currentRowId != 0)
            moveToHistory(i);
    return stored;
}

// Applies the changes in one call and, only when that succeeds, puts them on the undo stack. The
// caller's result is filled on failure too.
PostResult RecordCursor::store(const std::vector<RowChange>& changes, model::WriteResult* written) {
    model::WriteResult w = records_->apply(changes);
    if (w.ok()) {
        emit rowsMayHaveChanged();
        std::vector<RowChange> done = changes;
        std::size_t inserted = 0;
        // Ids are dealt to the history inserts in the order of the changes. With a master insert,
        // then two history inserts and ids 7 and 8, the master insert is passed over and the
        // history rows get 7 and 8.
        for (auto& c : done)
            if (c.kind == RowChange::Kind::Insert && c.after.table == layout_.history &&
                inserted < w.insertedRowIds.size())
                c.after.rowId = w.insertedRowIds[inserted++];
        undoStack_.push_back(std::move(done));
    }
    if (written)
        *written = w;
    return PostResult::of(w);
}

bool RecordCursor::isBlankRow(const Record& r) const {
    for (std::size_t i = 1; i < r.values.size(); ++i)  // the key of a detail row is not typed
        if (!r.values[i].isNull())
            return false;
    // The first value counts only for a master row, whose key the user types: a name alone makes
    // it not blank.
    return r.table != layout_.master || r.values[0].isNull();
}

bool RecordCursor::newRecordLeftBlank() const {
    return isNewRecord() && isBlankRow(master_->edited) && !personalWorthStoring() &&
           std::all_of(history_.begin(), history_.end(), [this](const Row& h) { return untouchedNewRow(h); });
}

// The comparison is with the values, not with whether an edit took place: a row changed and then
// set back to what insert offered is untouched again. A row that was read from the store never is.
bool RecordCursor::untouchedNewRow(const Row& h) const {
    return !h.original && (isBlankRow(h.edited) || (h.offered && *h.offered == h.edited));
}

bool RecordCursor::dropUntouchedCurrentRow() {
    if (historyIndex_ < 0 || !untouchedNewRow(history_[historyIndex_]))
        return false;
    emit historyAboutToBeReordered();
    history_.erase(history_.begin() + historyIndex_);
    // The index stays where it was and so names the row that followed the dropped one; after the
    // last row it steps back, and it is -1 when none is left.
    historyIndex_ = std::min(historyIndex_, historyCount() - 1);
    emit historyReordered();
    return true;
}

// Writes *norm only when the value is accepted, and *error only when it is refused and the caller
// passed one.
bool RecordCursor::checkEditable(const model::FieldDef& f, const QVariant& v, QVariant* norm,
                                 QString* error) const {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!edit_)
        return fail(QStringLiteral("The form is not in edit mode."));
    // Text is kept without the spaces around it, so that a key typed with a stray
    // space is the key already stored, not a second record.
    QVariant value = v;
    // Trimmed before the length is checked: " Smith " has 7 characters but fits a field of 5. Text
    // of spaces only becomes null, the same as a blank field.
    if (f.type == model::FieldType::Alpha && !v.isNull()) {
        const QString trimmed = v.toString().trimmed();
        value = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
    }
    // Said without the column's name: the caller names the field as the user sees it.
    if (model::checkValue(f, value)) {
        if (f.type == model::FieldType::Alpha)
            return fail(QStringLiteral("holds at most %1 characters; the value has %2.")
                            .arg(f.size)
                            .arg(value.toString().size()));
        return fail(QStringLiteral("expects %1.").arg(model::typeDescription(f)));
    }
    // Within the field's range, said as the field's own message.
    if (auto why = model::checkNewValue(f, value))
        return fail(*why);
    *norm = model::normalized(f, value);
    return true;
}

QVariant RecordCursor::value(TableId table, const QString& field) const {
    if (table == layout_.history)
        return historyValue(historyIndex_, field);
    if (!master_)
        return {};
    // Any table other than the history and the master is answered from the detail row.
    return table == layout_.master ? master_->edited.value(field) : personal_.edited.value(field);
}

bool RecordCursor::isWithheld(TableId table, const QString& field) const {
    return master_ && table == layout_.detail && personal_.edited.withheld && model::isPersonalField(field);
}

bool RecordCursor::setValue(TableId table, const QString& field, const QVariant& v, QString* error) {
    if (table == layout_.history)
        return setHistoryValue(historyIndex_, field, v, error);
    if (!master_) {
        if (error)
            *error = QStringLiteral("There is no %1 to change.").arg(layout_.masterNoun);
        return false;
    }
    // Asked before edit mode is, so the user is told the reason that would still hold in edit
    // mode.
    if (isWithheld(table, field)) {
        if (error)
            *error = QStringLiteral("Personal values are withheld from this user, who cannot change them.");
        return false;
    }
    Row& row = table == layout_.master ? *master_ : personal_;
    QVariant norm;
    if (!checkEditable(model::field(row.edited.def(), field), v, &norm, error))
        return false;
    const QVariant before = row.edited.value(field);
    // Nullness is compared as well because a typed null QVariant can equal 0 or an empty string. A
    // value that is the same after normalizing adds no undo step and sends no signal.
    if (before == norm && before.isNull() == norm.isNull())
        return true;
    row.edited.setValue(field, norm);
    recordEdit({table, row.key, field, before, norm});
    emit valueChanged(table, field);
    return true;
}

// Blank dates sort last. Two blanks are neither before the other, which the sort functions require
// of an ordering.
bool RecordCursor::historyBefore(const Row& a, const Row& b) const {
    const QVariant x = a.edited.value(historyOrder_);
    const QVariant y = b.edited.value(historyOrder_);
    if (x.isNull() || y.isNull())
        return !x.isNull() && y.isNull();
    return x.toDate() < y.toDate();
}

bool RecordCursor::historyInOrder() const {
    if (historyOrder_.isEmpty())
        return true;
    return std::is_sorted(history_.begin(), history_.end(),
                          [this](const Row& a, const Row& b) { return historyBefore(a, b); });
}

// The sort is stable, so rows of the same date keep their places. The current row is found again
// by key, as its index may have changed; with no current row the key is 0, which matches none.
void RecordCursor::putHistoryInOrder() {
    if (historyInOrder())
        return;
    const quint64 current = historyIndex_ >= 0 ? history_[historyIndex_].key : 0;
    emit historyAboutToBeReordered();
    std::stable_sort(history_.begin(), history_.end(),
                     [this](const Row& a, const Row& b) { return historyBefore(a, b); });
    for (int i = 0; i < historyCount(); ++i)
        if (history_[i].key == current)
            historyIndex_ = i;
    emit historyReordered();
}

bool RecordCursor::moveToHistory(int index) {
    if (index < 0 || index >= historyCount())
        return false;
    if (index == historyIndex_)
        return true;
    const quint64 target = history_[index].key;
    // The drop is tried first. If it happens, the dirty test is skipped, because historyIndex_
    // then names a neighbour and not the row being left.
    const bool leavingChanged = !dropUntouchedCurrentRow() && historyIndex_ >= 0 && history_[historyIndex_].dirty();
    // Set before sorting, so that putHistoryInOrder() follows the target row and not the one being
    // left.
    historyIndex_ = std::min(index, historyCount() - 1);
    if (leavingChanged)
        putHistoryInOrder();
    // Dropping a row shifts those after it: going from an untouched row 0 to row 2, the target now
    // sits at 1 and is found by its key.
    for (int i = 0; i < historyCount(); ++i)
        if (history_[i].key == target)
            historyIndex_ = i;
    emit historyIndexChanged(historyIndex_);
    return true;
}

quint64 RecordCursor::historyRowKey(int row) const {
    return row >= 0 && row < historyCount() ? history_[row].key : 0;
}

// Sorts indices and leaves the rows alone. Rows 0 to 2 dated March, blank and January give 2, 0,
// 1.
std::vector<int> RecordCursor::historyRowsInOrder() const {
    std::vector<int> order(history_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    if (!historyOrder_.isEmpty())
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return historyBefore(history_[a], history_[b]); });
    return order;
}

QVariant RecordCursor::historyValue(int row, const QString& field) const {
    if (row < 0 || row >= historyCount())
        return {};
    return history_[row].edited.value(field);
}

// Works on any history row, not just the current one. A changed date does not move the row here;
// moveToHistory() sorts when the row is left, so it stays in place while it is being edited.
bool RecordCursor::setHistoryValue(int row, const QString& field, const QVariant& v, QString* error) {
    if (row < 0 || row >= historyCount()) {
        if (error)
            *error = QStringLiteral("There is no %1 to change.").arg(layout_.historyNoun);
        return false;
    }
    QVariant norm;
    if (!checkEditable(model::field(model::table(layout_.history), field), v, &norm, error))
        return false;
    const QVariant before = history_[row].edited.value(field);
    if (before == norm && before.isNull() == norm.isNull())
        return true;
    history_[row].edited.setValue(field, norm);
    // The row is named by key, not index, because the history may be reordered before the edit is
    // undone.
    recordEdit({layout_.history, history_[row].key, field, before, norm});
    emit historyRowChanged(row);
    // valueChanged speaks of the current row of a table, so an edit to another history row sends
    // only historyRowChanged.
    if (row == historyIndex_)
        emit valueChanged(layout_.history, field);
    return true;
}

}  // namespace salary::host
