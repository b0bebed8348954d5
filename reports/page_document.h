#pragma once

#include <QDate>
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <variant>
#include <vector>

class QPagedPaintDevice;

namespace salary::reports {

// A report as an office's paper: a header on every page with the report's title, the
// period it covers and the day it was made, page numbers at the foot, and blocks of
// label-value pairs and tables below. Columns are as wide as their widest text; in a
// table wider than the page the wide cells wrap onto more lines, in the body's type.
struct PageColumn {
    QString heading;
    bool amount = false;  // right-aligned
};

struct PageRow {
    QStringList cells;
    bool strong = false;     // in bold
    int indent = 0;          // steps of the first cell's indent
    bool ruleAbove = false;  // subtotals and totals
    bool spans = false;      // a group's heading: its one cell runs across the columns, on one line
};

// A table's rows read one at a time, for a table too long to hold: gives each row to
// take in turn, from the first, as often as it is called. False when take stops it or
// the rows cannot be read.
using PageRowReader = std::function<bool(const std::function<bool(const PageRow&)>& take)>;

struct PageTable {
    std::vector<PageColumn> columns;
    std::vector<PageRow> rows;
    PageRowReader readRows = {};  // when set, the rows, read as the pages are laid out, instead of `rows`
};

using PageFields = std::vector<std::pair<QString, QString>>;  // label, value

struct PageBlock {
    QString heading;  // may be empty
    std::variant<PageFields, PageTable, QString> body;
};

struct PageDocument {
    QString title;
    QString period;  // "Fiscal year 10/01/1997 to 09/30/1998, as of 03/16/1998"
    QDate made;
    std::vector<PageBlock> blocks;
    bool personal = false;  // holds personal values: its file is for its owner alone
    bool landscape = false;  // a table of many columns: the pages lie on their side
};

// Letter where the locale's country uses it, else A4.
QPageSize pageSizeFor(const QLocale& locale);
// A day on paper: the locale's short date, with the year in four digits.
QString dateText(const QDate& date, const QLocale& locale);

// Called before each page is painted with its number and the number of pages; false
// stops the painting.
using PageProgress = std::function<bool(int page, int pages)>;

// Paints the document onto a PDF writer or a printer, from its first page, a page at a
// time: the rows of a table are read once to measure the columns and again to paint
// them, the number of pages following from the number of rows. False when progress
// stopped it, the rows could not be read or the device could not be painted on.
bool paintDocument(const PageDocument& doc, QPagedPaintDevice* device, const QLocale& locale,
                   const PageProgress& progress = {});

// The document as a PDF file in the locale's paper size, whole or not at all: 0600
// when it is personal, else as the umask lets. Without force, a file already at path
// is kept (the window's file dialog asks before the user picks one); with it, a link
// there is replaced, never its target. False with *error set when the file cannot be
// written.
bool writePdf(const PageDocument& doc, const QString& path, const QLocale& locale, QString* error,
              bool force = true);

}  // namespace salary::reports
