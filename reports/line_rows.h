#pragma once

#include "spreadsheet/workbook.h"

#include <QString>

namespace salary::reports {

// A row for each of a report's lines, as row makes it, on the book's last sheet, then
// the file completed. False with *error set when the lines cannot be read back or a
// row cannot be written; the file is then left unwritten.
template <class Lines, class Row>
bool writeLineRows(spreadsheet::Workbook& book, const Lines& lines, const Row& row, QString* error) {
    QString failure;
    const bool read = lines.forEach([&](const auto& line) { return book.addRow(row(line), &failure); }, error);
    if (!read) {
        if (error->isEmpty())
            *error = failure;
        return false;
    }
    return book.commit(error);
}

}  // namespace salary::reports
