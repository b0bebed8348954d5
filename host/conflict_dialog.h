#pragma once

#include "record_cursor.h"

#include <vector>

class QWidget;

namespace salary::host {

// What the user does when another user stored the record first.
enum class ConflictChoice {
    StoreMine,          // their values are overwritten by the ones changed here
    ShowTheirs,         // the changes made here are dropped
    ShowTheirsListMine  // dropped too, but listed in a window to copy from
};

// Asks once, showing for each value changed here what the other user stored.
ConflictChoice askConflictChoice(QWidget* parent, const QString& record, const std::vector<ConflictField>& fields);

// A window, open beside the form, with the values the user could not store.
void showUnstoredEdits(QWidget* parent, const QString& record, const std::vector<ConflictField>& fields);

}  // namespace salary::host
