/*
 * Compares the rows on screen with what the store holds now, and merges the two after another user
 * has changed them. The three-way comparison rests on each row's original: a field whose edited
 * value differs from it is the user's, and the others are taken as stored. isStale() and
 * unstoredBesideStored() only look, while storeMineOverStored() has rebaseOnStored() replace the
 * originals and then stores through post(). History rows are matched by row id, since their order
 * on screen may differ from the stored one.
 */
#include "record_cursor.h"

#include <algorithm>

namespace salary::host {

using model::Record;
using model::TableId;

namespace {

// Two nulls are the same whatever their types, and a null is never the same as a value, not even 0
// or an empty text.
bool same(const QVariant& a, const QVariant& b) { return a.isNull() == b.isNull() && (a.isNull() || a == b); }

// The values the user changed in a row read as `original` (all of them for a new row).
std::vector<int> changedFields(const std::optional<Record>& original, const Record& edited, TableId master) {
    std::vector<int> changed;
    for (int i = 1; i < static_cast<int>(edited.values.size()); ++i)  // the key of a detail row is not typed
        if (original ? !same(original->values[i], edited.values[i]) : !edited.values[i].isNull())
            changed.push_back(i);
    // The key counts only for the master row, and for a new one in any case. It goes in front so
    // that the indices stay in ascending order.
    if (edited.table == master && (!original || !same(original->values[0], edited.values[0])))
        changed.insert(changed.begin(), 0);
    return changed;
}

// What is stored now, with the user's changed values on top of it.
Record mineOn(const Record& stored, const std::optional<Record>& original, const Record& edited, TableId master) {
    // Read as 100 and x, edited to 120 and x, stored now as 100 and y, the row becomes 120 and y.
    // Where both changed the same field, the user's value wins.
    Record merged = stored;
    for (const int i : changedFields(original, edited, master))
        merged.values[i] = edited.values[i];
    return merged;
}

}  // namespace

bool RecordCursor::isStale() const {
    if (!master_ || !master_->original)
        return false;
    const QString name = master_->original->name();
    // The optionals are compared whole, so a row that has gone, or a detail row that has appeared,
    // counts as a difference too.
    if (records_->withKey(name) != master_->original || records_->detailOf(name) != personal_.original)
        return true;
    std::vector<Record> read;
    // New rows are left out: they were never stored, so their absence there is no sign of another
    // user's change.
    for (const Row& h : history_)
        if (h.original)
            read.push_back(*h.original);
    std::vector<Record> stored = records_->historyOf(name);
    const auto byRowId = [](const Record& a, const Record& b) { return a.rowId < b.rowId; };
    // Both lists are sorted by row id, because edited dates can have reordered the rows on screen,
    // which is not a difference in the store.
    std::sort(read.begin(), read.end(), byRowId);
    std::sort(stored.begin(), stored.end(), byRowId);
    return read != stored && readFailure().ok();
}

std::vector<ConflictField> RecordCursor::unstoredBesideStored() const {
    std::vector<ConflictField> fields;
    if (!master_)
        return fields;
    // The key as read, since a key the user has just typed is not yet in the store.
    const QString name = master_->original ? master_->original->name() : master_->edited.name();
    const auto storedMaster = master_->original ? records_->withKey(name) : std::nullopt;
    const auto storedPersonal = records_->detailOf(name);
    const auto storedHistory = records_->historyOf(name);
    const auto add = [&](const Row& row, const std::optional<Record>& stored, QVariant date) {
        const QString title = row.edited.table == layout_.history ? layout_.historyTitle : QString();
        for (const int i : changedFields(row.original, row.edited, layout_.master))
            fields.push_back({row.edited.table, QString::fromLatin1(row.edited.def().fields[i].name), title, date,
                              stored ? stored->values[i] : QVariant(), row.edited.values[i], {}});
    };
    add(*master_, storedMaster, {});
    if (personalWorthStoring())
        add(personal_, storedPersonal, {});
    for (const Row& h : history_) {
        if (!h.dirty())
            continue;
        // Stays empty for a new row and for one deleted by the other user; each field's stored
        // value is then shown as null.
        std::optional<Record> stored;
        for (const Record& s : storedHistory)
            if (h.original && s.rowId == h.original->rowId)
                stored = s;
        add(h, stored, historyOrder_.isEmpty() ? QVariant() : h.edited.value(historyOrder_));
    }
    return fields;
}

void RecordCursor::rebaseOnStored() {
    if (!master_ || !master_->original)
        return;
    const QString name = master_->original->name();
    if (auto stored = records_->withKey(name)) {
        // Merged before the original is replaced: mineOn() needs the old original to tell which
        // values are the user's.
        master_->edited = mineOn(*stored, master_->original, master_->edited, layout_.master);
        master_->original = stored;
    } else {
        master_->original.reset();  // gone from the store: the user's record comes back whole
    }
    if (auto stored = records_->detailOf(name)) {
        personal_.edited = mineOn(*stored, personal_.original, personal_.edited, layout_.master);
        personal_.original = stored;
    } else {
        // Without an original the detail row counts as new and is inserted if it holds any value
        // besides its key.
        personal_.original.reset();
    }
    auto storedHistory = records_->historyOf(name);
    std::vector<Row> history;
    for (Row& h : history_) {
        const auto it = std::find_if(storedHistory.begin(), storedHistory.end(), [&](const Record& s) {
            return h.original && s.rowId == h.original->rowId;
        });
        if (it != storedHistory.end()) {
            h.edited = mineOn(*it, h.original, h.edited, layout_.master);
            h.original = *it;
            // Taken off the list once matched, so that what remains after the loop is just the
            // rows added by the other user.
            storedHistory.erase(it);
        } else if (h.original && !h.dirty()) {
            continue;  // deleted by the other user and not changed here: it stays deleted
        } else if (h.original) {
            h.original.reset();  // deleted there, changed here: stored again as new
            h.edited.rowId = 0;
        }
        // Moved over whole, so the row keeps its key, by which recorded field edits name it.
        history.push_back(std::move(h));
    }
    // Rows the other user added are shown too.
    for (Record& s : storedHistory)
        history.push_back(newRow(s, s));
    history_ = std::move(history);
    // Kept by position: -1 becomes 0 when rows have appeared, an index past the end becomes the
    // last row, and no rows give -1. It must be valid before the sort below, which looks up the
    // current row's key through it.
    historyIndex_ = std::min(std::max(historyIndex_, 0), historyCount() - 1);
    putHistoryInOrder();
    emit currentChanged();
}

PostResult RecordCursor::storeMineOverStored() {
    rebaseOnStored();
    if (PostResult failed = readFailure(); !failed.ok())
        return failed;
    // The updates now carry the fresh originals as their before side. If the rows change once more
    // in between, the result can be a conflict again, and the caller can repeat the call.
    return post();
}

}  // namespace salary::host
