/*
 * Handles the meeting of two users' changes to one record. askConflictChoice lists the stored
 * values beside the user's own and waits for one of three answers; it stores nothing itself and
 * only returns the choice. showUnstoredEdits leaves the user's values open in a window beside the
 * form, for copying. Both build their list with valuesTable, which labels and formats each field
 * the same way, with or without the other user's column.
 */
#include "conflict_dialog.h"

#include "formats.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace salary::host {
namespace {

// Without a caption the field's name serves, its underscores turned into spaces: Pay_Plan reads
// "Pay Plan". A field of a history row is led by the row's title and date, since several rows can
// have the same field: title Salary, no date and caption Amount give "Salary undated: Amount".
QString labelOf(const ConflictField& f) {
    QString label = f.caption.isEmpty() ? QString(f.field).replace('_', ' ') : f.caption;
    if (f.rowTitle.isEmpty())
        return label;
    const QString date = f.historyDate.isNull() ? QStringLiteral("undated") : formatValue(DisplayFormat::MmDdYy, f.historyDate);
    return QStringLiteral("%1 %2: %3").arg(f.rowTitle, date, label);
}

// Formats by the column's type in the model, so both users' values of a field look alike and
// differ only where the data does.
QString shown(const ConflictField& f, const QVariant& v) {
    // Said in words, so that a cleared field is not mistaken for a missing cell.
    if (v.isNull())
        return QStringLiteral("(blank)");
    switch (model::field(model::table(f.table), f.field).type) {
    case model::FieldType::Date: return formatValue(DisplayFormat::MmDdYy, v);
    case model::FieldType::Money: return formatValue(DisplayFormat::WindowsCurrency, v);
    case model::FieldType::Number:
    case model::FieldType::Bcd: return formatValue(DisplayFormat::WindowsNumber, v);
    case model::FieldType::Logical: return formatValue(DisplayFormat::TrueFalse, v);
    case model::FieldType::Alpha: return v.toString();
    }
    // Reached only by a type without a case above; its plain text is shown.
    return v.toString();
}

// Read-only: the cells are there to be read and copied.
QTableWidget* valuesTable(const std::vector<ConflictField>& fields, bool withTheirs) {
    // The headings decide the column count, and the loop below has to fill the cells in the same
    // order: field, theirs when asked for, mine.
    QStringList headings{QStringLiteral("Field")};
    if (withTheirs)
        headings << QStringLiteral("Stored by the other user");
    headings << QStringLiteral("Yours, not stored");
    auto* table = new QTableWidget(static_cast<int>(fields.size()), static_cast<int>(headings.size()));
    table->setObjectName(QStringLiteral("values"));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(fields.size()); ++r) {
        const ConflictField& f = fields[static_cast<std::size_t>(r)];
        int c = 0;
        table->setItem(r, c++, new QTableWidgetItem(labelOf(f)));
        if (withTheirs)
            table->setItem(r, c++, new QTableWidgetItem(shown(f, f.theirs)));
        table->setItem(r, c, new QTableWidgetItem(shown(f, f.mine)));
    }
    // The cells must be filled by now for the widths to fit them; the last column then takes the
    // room left over.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

}  // namespace

ConflictChoice askConflictChoice(QWidget* parent, const QString& record, const std::vector<ConflictField>& fields) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("conflict"));
    dialog.setWindowTitle(QStringLiteral("Changed by another user"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(
        QStringLiteral("Another user stored changes to %1 after it was shown here; your changes are not stored.\n"
                       "What is stored now is shown beside each value you changed.")
            .arg(record)));
    layout->addWidget(valuesTable(fields, true));
    auto* buttons = new QDialogButtonBox;
    auto choice = ConflictChoice::ShowTheirsListMine;  // closing the dialog loses nothing typed
    // Buttons of the action role do not close the dialog by themselves, so each one notes its
    // choice and then accepts. The choice is written through a reference, which holds because exec
    // runs inside this function.
    const auto add = [&](const QString& text, ConflictChoice c) {
        QPushButton* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &choice, c] {
            choice = c;
            dialog.accept();
        });
        return b;
    };
    add(QStringLiteral("Store mine over theirs"), ConflictChoice::StoreMine);
    add(QStringLiteral("Drop mine, show theirs"), ConflictChoice::ShowTheirs);
    // Enter gives the same answer as closing the dialog, the one that neither overwrites the other
    // user's values nor drops the user's own.
    add(QStringLiteral("Show theirs, list mine"), ConflictChoice::ShowTheirsListMine)->setDefault(true);
    layout->addWidget(buttons);
    dialog.resize(640, 320);
    // The result of exec is not needed: choice holds the button pressed, or its first value if the
    // dialog was closed without one.
    dialog.exec();
    return choice;
}

// Returns at once and leaves the window open, so the user can copy values into the form. The table
// has its own copies of the texts, and fields need not outlive the call.
void showUnstoredEdits(QWidget* parent, const QString& record, const std::vector<ConflictField>& fields) {
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("unstoredEdits"));
    // Made on the heap because it outlives this function; closing it frees it, and otherwise its
    // parent does.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Your changes to %1, not stored").arg(record));
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(QStringLiteral("The form shows what is stored now. Copy from here what you want to keep.")));
    layout->addWidget(valuesTable(fields, false));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(close, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(close);
    window->resize(480, 280);
    window->show();
}

}  // namespace salary::host
