#pragma once

#include "geometry.h"

#include <QListView>

namespace salary::host {

class Form;
class ListedKeys;

// The list of master rows: one row per record, its key only, no header. Its rows are
// read from the store a page at a time as they come into view, never all at once. Its
// current row is the record shown; choosing another row (a click, or a key while it
// has the focus) shows that record everywhere, through the form, so that typed
// values are taken first and a refusal is told.
class RecordList : public QListView, public Scalable {
    Q_OBJECT
public:
    struct Options {
        int rowTop;     // twips from the list's top to the first row
        int rowHeight;  // twips
        int nameX;      // twips from the row's left edge to the name
    };

    RecordList(Form& form, Options options, QWidget* parent = nullptr);

    int pagesRead() const;

    // Rows and margins at the form's scale, and only whole rows in the list.
    void rescale(double scale) override;  // store reads so far, for checking that reading stays lazy

    // No search by typing: it would read every name there is.
    void keyboardSearch(const QString&) override {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followCursor();

    Form& form_;
    Options options_;
    ListedKeys* names_;
    bool following_ = false;
};

}  // namespace salary::host
