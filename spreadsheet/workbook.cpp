/*
 * Writes a spreadsheet file through libxlsxwriter, at a path that files_ supplies, and has files_
 * put it in place at the end. The calls must run in order: begin, then addSheet before the rows of
 * each sheet, then commit. addSheet, addRow and commit use book_ unchecked, so they need a begin
 * that succeeded. Book carries what they share: the library's workbook, the current sheet, the
 * formats and the next row to write.
 */
#include "workbook.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace salary::spreadsheet {
namespace {

// The first and last day a spreadsheet holds as a date; others are written as text.
constexpr int kFirstYear = 1900, kLastYear = 9999;

QString failure(const QString& what, lxw_error error) {
    return QStringLiteral("%1: %2.").arg(what, QString::fromUtf8(lxw_strerror(error)));
}

}  // namespace

// The sheets and formats belong to the library's workbook and go with it, so workbook is the only
// pointer to release.
struct Workbook::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format *title = nullptr, *heading = nullptr, *amount = nullptr, *date = nullptr;
    lxw_row_t row = 0;
    QString path;  // as the user named it, for messages

    // Frees a workbook that was never closed; commit empties the pointer first, because closing
    // frees it too.
    ~Book() {
        if (workbook)
            lxw_workbook_free(workbook);
    }
};

// Defined here, where Book is complete, because unique_ptr needs its destructor.
Workbook::Workbook() = default;
Workbook::~Workbook() = default;

// One row goes to the headings: of 1,048,576 rows, two titles leave 1,048,573.
qint64 Workbook::mostRows(int titles) { return LXW_ROW_MAX - titles - 1; }

bool Workbook::begin(const QString& path, bool force, model::FileReaders readers, QString* error) {
    if (!files_.beginFile(path, force, readers, error))
        return false;
    // Kept local until everything is set up, so a begin that fails leaves book_ as it was.
    auto book = std::make_unique<Book>();
    book->path = path;
    // Rows go to disk as they are written: memory does not grow with the rows.
    lxw_workbook_options options{LXW_TRUE, nullptr, LXW_FALSE};
    book->workbook = workbook_new_opt(QFile::encodeName(files_.writePath(0)).constData(), &options);
    if (!book->workbook) {
        *error = QStringLiteral("%1 cannot be written.").arg(path);
        return false;
    }
    // Formats belong to the workbook, so they are made once and serve all its sheets.
    book->title = workbook_add_format(book->workbook);
    format_set_bold(book->title);
    book->heading = workbook_add_format(book->workbook);
    format_set_bold(book->heading);
    format_set_bottom(book->heading, LXW_BORDER_THIN);
    book->amount = workbook_add_format(book->workbook);
    format_set_num_format(book->amount, "#,##0.00");
    book->date = workbook_add_format(book->workbook);
    format_set_num_format(book->date, "yyyy-mm-dd");
    book_ = std::move(book);
    return true;
}

bool Workbook::addSheet(const QString& name, const QStringList& titles, const QStringList& headings, QString* error) {
    Book& b = *book_;
    // The library returns null for a name it does not accept, such as one over 31 characters or
    // one already used in the workbook.
    b.sheet = workbook_add_worksheet(b.workbook, name.toUtf8().constData());
    if (!b.sheet) {
        *error = QStringLiteral("%1 cannot hold a sheet named \"%2\".").arg(b.path, name);
        return false;
    }
    // Rows are written strictly downward, as constant-memory mode requires: a row is flushed once
    // a later one begins. Two titles take rows 0 and 1, the headings row 2, and data starts at row
    // 3.
    b.row = 0;
    for (const QString& t : titles)
        worksheet_write_string(b.sheet, b.row++, 0, t.toUtf8().constData(), b.title);
    for (int c = 0; c < headings.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        // The width is in characters and comes from the heading alone, as no data is known yet: 4
        // letters give 10, 14 give 16.
        worksheet_set_column(b.sheet, col, col, std::max<double>(10, static_cast<double>(headings[c].size()) + 2),
                             nullptr);
        worksheet_write_string(b.sheet, b.row, col, headings[c].toUtf8().constData(), b.heading);
    }
    ++b.row;
    // b.row is already past the headings, so the titles and headings both stay in view while the
    // data scrolls.
    worksheet_freeze_panes(b.sheet, b.row, 0);
    return true;
}

bool Workbook::addRow(const std::vector<Cell>& cells, QString* error) {
    Book& b = *book_;
    // Rows count from 0, so LXW_ROW_MAX is the first index that does not fit.
    if (b.row >= LXW_ROW_MAX) {
        *error = QStringLiteral("A sheet holds at most %1 rows; %2 has more.").arg(LXW_ROW_MAX).arg(b.path);
        return false;
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const Cell& cell = cells[c];
        lxw_error written = LXW_NO_ERROR;
        // A monostate matches no branch and leaves the cell blank, as an empty string does.
        if (const auto* text = std::get_if<QString>(&cell)) {
            // Written as a string, never as a formula: no guard is needed, and none is shown.
            if (!text->isEmpty())
                written = worksheet_write_string(b.sheet, b.row, col, text->toUtf8().constData(), nullptr);
        } else if (const auto* amount = std::get_if<Amount>(&cell)) {
            // 123456 cents are stored as 1234.56 and shown as 1,234.56.
            written = worksheet_write_number(b.sheet, b.row, col, static_cast<double>(amount->cents) / 100.0, b.amount);
        } else if (const auto* number = std::get_if<double>(&cell)) {
            written = worksheet_write_number(b.sheet, b.row, col, *number, nullptr);
        } else if (const auto* date = std::get_if<QDate>(&cell)) {
            // A null QDate has year 0 and is not valid, so it passes both tests by and stays
            // blank; 1899-12-31 is written as text.
            if (date->year() >= kFirstYear && date->year() <= kLastYear) {
                lxw_datetime day{date->year(), date->month(), date->day(), 0, 0, 0};
                written = worksheet_write_datetime(b.sheet, b.row, col, &day, b.date);
            } else if (date->isValid()) {
                written = worksheet_write_string(b.sheet, b.row, col,
                                                 date->toString(Qt::ISODate).toUtf8().constData(), nullptr);
            }
        } else if (const auto* logical = std::get_if<bool>(&cell)) {
            written = worksheet_write_boolean(b.sheet, b.row, col, *logical, nullptr);
        }
        // Reached, for instance, by text longer than the 32,767 characters a cell can hold. b.row
        // does not advance.
        if (written != LXW_NO_ERROR) {
            *error = failure(QStringLiteral("%1 cannot be written").arg(b.path), written);
            return false;
        }
    }
    ++b.row;
    return true;
}

bool Workbook::commit(QString* error) {
    // Cleared so that a nonzero value below comes from closing the workbook and not from an
    // earlier call.
    errno = 0;
    // Closing assembles the file and frees the workbook even when it fails; the exchange keeps
    // ~Book from freeing it again. The sheet and format pointers are dead from here on, so no
    // sheet or row can follow.
    const lxw_error closed = workbook_close(std::exchange(book_->workbook, nullptr));
    if (closed != LXW_NO_ERROR) {
        // The system's reason, such as a full disk, says more than the library's.
        const int reason = errno;
        *error = reason != 0 ? QStringLiteral("%1 cannot be written: %2.")
                                   .arg(book_->path, QString::fromLocal8Bit(std::strerror(reason)))
                             : failure(QStringLiteral("%1 cannot be written").arg(book_->path), closed);
        return false;
    }
    // Must come after the close, since the file is not complete until then.
    return files_.commit(error);
}

}  // namespace salary::spreadsheet
