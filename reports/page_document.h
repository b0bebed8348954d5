#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <variant>
#include <vector>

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

// A day on paper: the locale's short date, with the year in four digits.
QString dateText(const QDate& date, const QLocale& locale);

}  // namespace salary::reports
