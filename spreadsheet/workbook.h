#pragma once

#include "model/export_files.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace salary::spreadsheet {

// A cell as a spreadsheet keeps it: text stays text however it looks ("0010", "07",
// "=A1"), an amount is a number shown with two decimals, a date is a date.
struct Amount {
    std::int64_t cents = 0;
};
using Cell = std::variant<std::monostate, QString, Amount, double, QDate, bool>;  // monostate: blank

// A workbook written a row at a time, in memory that does not grow with its rows,
// into one file through model::ExportFiles: whole or not at all, never through a link.
// Each sheet has its title lines, then one row of headings, then its rows.
class Workbook {
public:
    Workbook();
    ~Workbook();  // without commit(), leaves nothing behind
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Without force, refuses when a file is at path already; with it, a link there is
    // replaced, never its target.
    bool begin(const QString& path, bool force, model::FileReaders readers, QString* error);
    // Starts the next sheet; the rows added go to it.
    bool addSheet(const QString& name, const QStringList& titles, const QStringList& headings, QString* error);
    // False with *error set when the sheet is full or the row cannot be written.
    bool addRow(const std::vector<Cell>& cells, QString* error);
    // Completes the file and puts it in place.
    bool commit(QString* error);

    // The rows a sheet holds under its titles and headings.
    static qint64 mostRows(int titles);

private:
    struct Book;
    std::unique_ptr<Book> book_;
    model::ExportFiles files_;
};

}  // namespace salary::spreadsheet
