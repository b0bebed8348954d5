/*
 * Changes whole rows of the record shown and takes changes back, both typed ones and stored ones.
 * Operations that reach the store build a list of RowChange, apply it, and then move the cursor to
 * the record that results. New records and new history rows live only in memory at first, told
 * apart by having no original, so dropping one needs no store call. Inserting a record and
 * deleting a stored history row call post() first and stop if it fails, so pending edits are not
 * lost.
 */
#include "record_cursor.h"
#include "services.h"

namespace salary::host {

using model::Record;
using model::RowChange;
using model::TableId;

namespace {

PostResult notInEditMode() {
    return {PostResult::Outcome::Refused, QStringLiteral("Records can be changed only in edit mode.")};
}

// The change set that takes a stored one back, last change first.
std::vector<RowChange> inverseOf(const std::vector<RowChange>& changes, model::TableId master) {
    std::vector<RowChange> inverse;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        switch (it->kind) {
        // The second member is the row before the change and the third the row after, so an update
        // from A to B is inverted to one from B to A.
        case RowChange::Kind::Insert: inverse.push_back({RowChange::Kind::Delete, it->after, {}}); break;
        case RowChange::Kind::Update: inverse.push_back({RowChange::Kind::Update, it->after, it->before}); break;
        case RowChange::Kind::Delete: inverse.push_back({RowChange::Kind::Insert, {}, it->before}); break;
        }
    }
    // A deleted master row comes back before its detail rows.
    std::stable_partition(inverse.begin(), inverse.end(), [master](const RowChange& c) {
        return c.kind == RowChange::Kind::Insert && c.after.table == master;
    });
    // The partition is stable, so all other changes keep their reversed order: deletes of H1, H2
    // and master M come out as inserts of M, H2, H1.
    return inverse;
}

// The record a change set is about: its key after the change.
QString keyAfter(const std::vector<RowChange>& changes, model::TableId master) {
    for (const auto& c : changes)
        if (c.kind != RowChange::Kind::Delete && c.after.table == master)
            return c.after.name();
    // With no master row in the set, any surviving row names the record. A set of deletes alone
    // gives an empty key.
    for (const auto& c : changes)
        if (c.kind != RowChange::Kind::Delete)
            return c.after.name();
    return {};
}

}  // namespace

PostResult RecordCursor::showNamed(const QString& name) {
    // Counts again first, since the clamp below relies on count_ matching the stored rows.
    recount();
    if (auto e = name.isEmpty() ? std::nullopt : records_->withKey(name))
        return show(e, records_->positionOf(name) + 1);
    // A failed read also finds no record; without this check it would pass for a missing key and
    // move the cursor elsewhere.
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    // Falls back to the nearest position. With recordNumber_ 7 and count_ 6 this gives 6, read at
    // index 5; with no records it gives 1, but 0 is shown as the number.
    const qint64 at = std::clamp<qint64>(recordNumber_, 1, std::max<qint64>(count_, 1));
    return show(records_->at(at - 1), count_ == 0 ? 0 : at);
}

PostResult RecordCursor::insertRecord() {
    if (!edit_)
        return notInEditMode();
    PostResult stored = post();
    if (!stored.ok())
        return stored;
    edits_.clear();
    // Kept so that undo or delete can return from the new record to this one; both members must be
    // read before master_ and recordNumber_ are overwritten.
    beforeInsert_ = master_ ? master_->original : std::nullopt;
    beforeInsertNumber_ = recordNumber_;
    history_.clear();
    historyIndex_ = -1;
    master_ = newRow(std::nullopt, Record::blank(layout_.master));
    personal_ = newRow(std::nullopt, Record::blank(layout_.detail));
    // One past the last stored record; count_ itself stays as it is because nothing is stored yet.
    recordNumber_ = count_ + 1;
    emit currentChanged();
    return stored;
}

PostResult RecordCursor::insertHistoryRow() {
    if (!edit_)
        return notInEditMode();
    if (!master_)
        return {PostResult::Outcome::Refused, QStringLiteral("There is no %1 to add a %2 to.").arg(layout_.masterNoun, layout_.historyNoun)};
    // A second insert over an untouched one gives one new row, not two.
    dropUntouchedCurrentRow();
    Record row = Record::blank(layout_.history);
    row.setValue(layout_.linkField, master_->edited.name());
    // Taken from the last row's edited values, so typing not yet stored carries over too. The
    // untouched row must be gone by now, or it would be the source.
    if (!history_.empty())
        for (const QString& f : layout_.carriedIntoNewHistoryRow)
            row.setValue(f, history_.back().edited.value(f));
    const model::TableDef& def = model::table(layout_.history);
    // Today's date is offered only when the order field exists and is a date, and it replaces a
    // carried value.
    if (const auto order = model::fieldIndex(def, historyOrder_);
        order && def.fields[static_cast<std::size_t>(*order)].type == model::FieldType::Date)
        row.setValue(historyOrder_, services().Today());
    Row inserted = newRow(std::nullopt, row);
    inserted.offered = row;
    history_.push_back(std::move(inserted));
    historyIndex_ = historyCount() - 1;
    emit currentChanged();
    emit historyRowInserted(historyIndex_);
    return {};
}

PostResult RecordCursor::deleteRecord() {
    if (!edit_)
        return notInEditMode();
    if (!master_)
        return {PostResult::Outcome::Refused, QStringLiteral("There is no %1 to delete.").arg(layout_.masterNoun)};
    if (isNewRecord()) {
        show(beforeInsert_, beforeInsertNumber_);
        return {};
    }
    // What was read, not what was typed since: the unstored edits go with the record.
    std::vector<RowChange> changes;
    // Rows without an original were never stored, so there is nothing to delete for them.
    for (const auto& h : history_)
        if (h.original)
            changes.push_back({RowChange::Kind::Delete, *h.original, {}});
    if (personal_.original)
        changes.push_back({RowChange::Kind::Delete, *personal_.original, {}});
    // The master goes last, after the rows that belong to it.
    changes.push_back({RowChange::Kind::Delete, *master_->original, {}});
    const PostResult r = store(changes);
    // An empty key keeps the position, which now shows the following record, or the last one if
    // the end was deleted.
    if (r.ok())
        showNamed({});
    return r;
}

PostResult RecordCursor::deleteHistoryRow() {
    if (!edit_)
        return notInEditMode();
    if (historyIndex_ < 0)
        return {PostResult::Outcome::Refused, QStringLiteral("There is no %1 to delete.").arg(layout_.historyNoun)};
    // The row is remembered by rowId because post() may leave history_ in another order, or
    // without the row.
    if (history_[historyIndex_].original) {
        // Earlier changes of the record are stored first, so the delete stands alone.
        const qint64 rowId = history_[historyIndex_].original->rowId;
        PostResult stored = post();
        if (!stored.ok())
            return stored;
        const auto it = std::find_if(history_.begin(), history_.end(),
                                     [&](const Row& h) { return h.original && h.original->rowId == rowId; });
        if (it == history_.end())
            return stored;
        const PostResult r = store({{RowChange::Kind::Delete, *it->original, {}}});
        if (!r.ok())
            return r;
        historyIndex_ = static_cast<int>(it - history_.begin());
    }
    history_.erase(history_.begin() + historyIndex_);
    // Deleting index 2 of 3 rows selects index 1; deleting the only row gives -1, which means no
    // current row.
    historyIndex_ = std::min(historyIndex_, historyCount() - 1);
    emit currentChanged();
    return {PostResult::Outcome::Stored, {}};
}

PostResult RecordCursor::undo() {
    if (!edit_)
        return notInEditMode();
    // Goes from the newest kind of change to the oldest: typed steps, then an unstored new record,
    // then other unstored edits, and last the stored change sets.
    if (edits_.canUndo()) {
        edits_.undo();
        return {};
    }
    if (isNewRecord()) {
        show(beforeInsert_, beforeInsertNumber_);
        return {};
    }
    if (isDirty()) {
        reload();
        return {};
    }
    if (undoStack_.empty())
        return {PostResult::Outcome::Unchanged, {}};
    const auto inverse = inverseOf(undoStack_.back(), layout_.master);
    const PostResult undone = PostResult::of(records_->apply(inverse));
    if (!undone.ok())
        return undone;
    // Popped only after the inverse was applied, so a failed undo can be tried again.
    undoStack_.pop_back();
    // Told before the record is shown, so that cached pages of keys are dropped by then.
    emit rowsMayHaveChanged();
    showNamed(keyAfter(inverse, layout_.master));
    return undone;
}

}  // namespace salary::host
