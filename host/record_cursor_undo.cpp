/*
 * Keeps typed field changes as undo steps. recordEdit wraps a change in a command and pushes it;
 * between beginStep and endStep later changes merge into the first one's command. Undo and redo
 * come back through restore, which writes the value into the matching row and signals it, with
 * restoring_ set so that the write is not recorded again.
 */
#include "record_cursor.h"

namespace salary::host {


// One step of field edits: undone last change first, redone in the order made.
class RecordCursor::FieldEdits : public QUndoCommand {
public:
    FieldEdits(RecordCursor& cursor, FieldChange change) : cursor_(cursor) { changes_.push_back(std::move(change)); }

    // QUndoStack offers a merge only between commands with the same id other than -1.
    int id() const override { return 1; }
    // Only the cursor's open step asks for a merge, by pushing while it is open.
    bool mergeWith(const QUndoCommand* other) override {
        if (!cursor_.stepStarted_)
            return false;
        const auto* edits = static_cast<const FieldEdits*>(other);
        changes_.insert(changes_.end(), edits->changes_.begin(), edits->changes_.end());
        return true;
    }
    void undo() override {
        // For a field changed from 1 to 2 and then to 3, going backwards writes 2, then 1; going
        // forwards would end at 2.
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
            cursor_.restore(*it, it->before);
    }
    void redo() override {
        // Pushed when already made.
        if (std::exchange(firstRedo_, false))
            return;
        for (const FieldChange& c : changes_)
            cursor_.restore(c, c.after);
    }

private:
    RecordCursor& cursor_;
    std::vector<FieldChange> changes_;
    // QUndoStack::push calls redo at once, and that first call is skipped.
    bool firstRedo_ = true;
};

void RecordCursor::beginStep(bool joinLast) {
    // Only the outermost begin decides. After an undo the top step is an older one, so joining is
    // declined and the next change starts its own step.
    if (stepDepth_++ == 0)
        stepStarted_ = joinLast && edits_.canUndo() && !edits_.canRedo();
}

void RecordCursor::endStep() {
    if (stepDepth_ > 0 && --stepDepth_ == 0)
        stepStarted_ = false;
}

void RecordCursor::recordEdit(FieldChange change) {
    if (restoring_)
        return;
    edits_.push(new FieldEdits(*this, std::move(change)));
    // Set after the push, so the first change of a step stays separate and the following ones
    // merge into it.
    if (stepDepth_ > 0)
        stepStarted_ = true;
}

void RecordCursor::restore(const FieldChange& change, const QVariant& value) {
    // The former value is put back at the end, so a nested restore does not end the outer one's
    // protection.
    const bool wasRestoring = std::exchange(restoring_, true);
    if (change.table == layout_.history) {
        // Rows are found by key, since their indexes shift when history rows are inserted or
        // deleted.
        for (int i = 0; i < historyCount(); ++i)
            if (history_[i].key == change.rowKey) {
                history_[i].edited.setValue(change.field, value);
                emit historyRowChanged(i);
                if (i == historyIndex_)
                    emit valueChanged(layout_.history, change.field);
            }
    } else if (master_) {
        Row& row = change.table == layout_.master ? *master_ : personal_;
        if (row.key == change.rowKey) {
            row.edited.setValue(change.field, value);
            emit valueChanged(change.table, change.field);
        }
    }
    restoring_ = wasRestoring;
}

PostResult RecordCursor::redo() {
    if (!edit_)
        return {PostResult::Outcome::Refused, QStringLiteral("Records can be changed only in edit mode.")};
    // Covers typed steps only; a stored change set taken back by undo is not applied again here.
    if (edits_.canRedo())
        edits_.redo();
    return {};
}

}  // namespace salary::host
