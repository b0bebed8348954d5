#pragma once

#include "model/change_entries.h"
#include "table_layout.h"

#include <QDialog>

#include <vector>

class QTableWidget;

namespace salary::model {
class Store;
}

namespace salary::host {

class Form;

inline constexpr char kChangesShortcut[] = "Ctrl+Shift+H";

// The "Changes" command of a form: a menu entry and a shortcut that show the change
// log of the record on display.
void addChangesCommand(Form& form, model::Store& store);

// One record's change log, newest first, in a table that cannot be edited. The
// entries are read as the current user may read them: personal values hidden
// without the update right.
class ChangesDialog : public QDialog {
    Q_OBJECT
public:
    ChangesDialog(const Form& form, const QString& record, const TableLayout& tables,
                  const std::vector<model::ChangeEntry>& entries, QWidget* parent);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_;
};

}  // namespace salary::host
