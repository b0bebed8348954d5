/*
 * Presents the history rows of the cursor's current record to table views. Values are fetched from
 * the cursor whenever a view asks; only the row count is kept here, and the cursor's signals keep
 * it in step. Where rows may come or go the model is reset, otherwise dataChanged is enough. There
 * is no setData: HistoryTable hands typed values to the cursor itself.
 */
#include "history_model.h"

#include "page_objects.h"
#include "record_cursor.h"

namespace salary::host {

// Neither the cursor nor the column array is copied, so both must outlive the model.
HistoryModel::HistoryModel(RecordCursor& cursor, std::span<const HistoryColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor), columns_(columns), rows_(cursor.historyCount()) {
    connect(&cursor_, &RecordCursor::currentChanged, this, [this] {
        beginResetModel();
        rows_ = cursor_.historyCount();
        endResetModel();
    });
    connect(&cursor_, &RecordCursor::historyRowChanged, this, &HistoryModel::rowChanged);
    // The reset stays open until historyReordered ends it, so the cursor must emit the two signals
    // as a pair.
    connect(&cursor_, &RecordCursor::historyAboutToBeReordered, this, [this] { beginResetModel(); });
    // Leaving a new row as it came drops it: the rows may be fewer.
    connect(&cursor_, &RecordCursor::historyReordered, this, [this] {
        rows_ = cursor_.historyCount();
        endResetModel();
    });
    connect(&cursor_, &RecordCursor::editModeChanged, this, [this] {
        // Without rows the lower corner would be row -1, which is no valid index.
        if (rows_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::DisplayRole});
    });
}

void HistoryModel::rowChanged(int row) {
    // A different count means a row was added or dropped, which dataChanged cannot express: with 3
    // rows held and 4 in the cursor, the model resets.
    if (rows_ != cursor_.historyCount()) {
        beginResetModel();
        rows_ = cursor_.historyCount();
        endResetModel();
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    // Checked against the cursor's count, as rows_ may lag behind until the signal arrives.
    if (!index.isValid() || index.row() >= cursor_.historyCount())
        return {};
    const HistoryColumn& c = column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return formatValue(c.format, cursor_.historyValue(index.row(), QString::fromLatin1(c.field)));
    case Qt::EditRole: {
        // An amount is edited as its figures, without the currency sign and separators.
        const QVariant v = cursor_.historyValue(index.row(), QString::fromLatin1(c.field));
        if (c.format != DisplayFormat::WindowsCurrency || v.isNull())
            return focusedText(c.format, v, QString::fromLatin1(c.picture));
        // In en_US an amount shown as $13,200.00 is edited as 13200.00.
        QLocale locale;
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(v.toDouble(), 'f', 2);
    }
    case Qt::TextAlignmentRole:
        return c.format == DisplayFormat::WindowsCurrency ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                          : int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(column(section).heading);
    if (role == Qt::FontRole)
        return formFont(FontFace::Arial10);
    return {};
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Both must hold: the cursor in edit mode and a column the user types.
    if (index.isValid() && cursor_.isedit() && column(index.column()).typed)
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace salary::host
