#include "record_list.h"

#include "form.h"
#include "geometry.h"
#include "store_wait_notice.h"

#include <QAbstractListModel>

namespace salary::host {

// The master rows' keys, rowCount from the cursor, the keys read in pages and only the
// last few pages kept. The record shown reads as the cursor has it, typed changes
// included. Which rows read differently after a move or an edit the list repaints
// itself: QListView lays out every row again at any dataChanged.
class ListedKeys : public QAbstractListModel {
public:
    ListedKeys(RecordCursor& cursor, QSize rowSize, QObject* parent)
        : QAbstractListModel(parent), cursor_(cursor), rowSize_(rowSize), rows_(cursor.nRecords()) {
        connect(&cursor_, &RecordCursor::currentChanged, this, &ListedKeys::follow);
        connect(&cursor_, &RecordCursor::rowsMayHaveChanged, this, [this] { pages_.clear(); });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_)
            return {};
        if (role == Qt::SizeHintRole)
            return rowSize_;
        if (role != Qt::DisplayRole)
            return {};
        if (index.row() == cursor_.recordNumber() - 1)
            return cursor_.value(cursor_.layout().master, cursor_.layout().linkField);
        const qint64 page = index.row() / kPageSize;
        auto it = pages_.find(page);
        if (it == pages_.end()) {
            // The store's connection is busy waiting for a lock: the page is read later.
            if (StoreWaitNotice::eventsInsideAWait())
                return {};
            if (pages_.size() >= kPagesKept)
                pages_.clear();
            it = pages_.insert(page, cursor_.records().keys(page * kPageSize, kPageSize));
            ++pagesRead_;
        }
        const qsizetype at = index.row() % kPageSize;
        return at < it->size() ? QVariant(it->at(at)) : QVariant();
    }

    int pagesRead() const { return pagesRead_; }
    void setRowSize(QSize size) {
        rowSize_ = size;
        if (rows_ > 0)
            emit dataChanged(index(0), index(static_cast<int>(rows_) - 1), {Qt::SizeHintRole});
    }

private:
    static constexpr int kPageSize = 64;
    static constexpr qsizetype kPagesKept = 8;

    // Another record shown: the pages read stay good until rows are stored; only a
    // change of the number of records is told.
    void follow() {
        if (rows_ == cursor_.nRecords())
            return;
        beginResetModel();
        rows_ = cursor_.nRecords();
        endResetModel();
    }

    RecordCursor& cursor_;
    QSize rowSize_;
    qint64 rows_;
    mutable QHash<qint64, QStringList> pages_;
    mutable int pagesRead_ = 0;
};

RecordList::RecordList(Form& form, Options options, QWidget* parent)
    : QListView(parent),
      form_(form),
      options_(options),
      names_(new ListedKeys(form.cursor(), QSize(0, twipsToPixels(options.rowHeight)), this)) {
    setUniformItemSizes(true);  // only the rows in view are ever asked for
    setModel(names_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(twipsToPixels(options.nameX), twipsToPixels(options.rowTop), 0, 0);
    // Rows that do not fit are scrolled to, never shown in part.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A click chooses a record and leaves the focus where it is, so that a typed
    // value there is taken, or refused, before the move. Tab still reaches the list.
    setFocusPolicy(Qt::TabFocus);
    // Display look: no fill and no frame of its own.
    setFrameShape(QFrame::NoFrame);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    viewport()->setAutoFillBackground(false);
    connect(&form_.cursor(), &RecordCursor::currentChanged, this, &RecordList::followCursor);
    // The key typed for the record shown.
    connect(&form_.cursor(), &RecordCursor::valueChanged, this, [this](model::TableId table, const QString& field) {
        const TableLayout& tables = form_.cursor().layout();
        if (table == tables.master && field.compare(tables.linkField, Qt::CaseInsensitive) == 0)
            update(currentIndex());
    });
    // Stored rows may have moved any key in view: the rows in view are read again.
    connect(&form_.cursor(), &RecordCursor::rowsMayHaveChanged, viewport(), qOverload<>(&QWidget::update));
    followCursor();
}

int RecordList::pagesRead() const { return names_->pagesRead(); }

void RecordList::rescale(double scale) {
    const int rowHeight = std::max(twipsToPixels(options_.rowHeight, scale), fontMetrics().height() + 2);
    const int top = twipsToPixels(options_.rowTop, scale);
    setViewportMargins(twipsToPixels(options_.nameX, scale), top, 0, 0);
    names_->setRowSize(QSize(0, rowHeight));
    if (const auto at = placedAt(this)) {
        const int designed = toPixels(*at, scale).height();
        const int rows = std::max(1, (designed - top - 2 * frameWidth()) / rowHeight);
        resize(width(), top + 2 * frameWidth() + rows * rowHeight);
    }
    scheduleDelayedItemsLayout();
}

void RecordList::followCursor() {
    const qint64 row = form_.cursor().recordNumber() - 1;
    const QModelIndex target =
        row >= 0 && row < names_->rowCount() ? names_->index(static_cast<int>(row)) : QModelIndex();
    // Making another row current repaints it and the one before; the same row may now
    // be another record.
    if (currentIndex() == target) {
        update(target);
        return;
    }
    following_ = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    following_ = false;
}

void RecordList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (following_ || !current.isValid())
        return;
    form_.delayScreenUpdates(true);
    form_.moveToKey(current.row() + 1, names_->data(current, Qt::DisplayRole).toString());
    form_.delayScreenUpdates(false);
    followCursor();  // a refused move goes back to the record shown
}

}  // namespace salary::host
