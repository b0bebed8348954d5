#pragma once

#include "formats.h"

#include <QAbstractTableModel>

#include <span>

namespace salary::host {

class RecordCursor;

// A column of the history table frame: the history field it shows, its
// heading ("\n" between two lines), where it starts within the row, its format and
// picture, and whether the user types it.
struct HistoryColumn {
    const char* field;
    const char* heading;
    int x;  // twips
    DisplayFormat format;
    const char* picture;
    bool typed;
};

// The history rows of the record shown, one column per HistoryColumn, read from and
// written through the record cursor.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    HistoryModel(RecordCursor& cursor, std::span<const HistoryColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const HistoryColumn& column(int c) const { return columns_[static_cast<std::size_t>(c)]; }

private:
    void rowChanged(int row);

    RecordCursor& cursor_;
    std::span<const HistoryColumn> columns_;
    int rows_ = 0;
};

}  // namespace salary::host
