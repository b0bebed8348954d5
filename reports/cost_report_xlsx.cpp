/*
 * Lays a cost report out as one worksheet: title lines, a heading row, then one row for each
 * report line, read from the report while the workbook is being filled. The headings come from
 * costRowHeadings and the cells are placed here by position, so the two must agree on the columns
 * and their order. The workbook is begun, given its sheet and then filled, and a failure at any
 * step ends the write with false.
 */
#include "cost_report_xlsx.h"

#include "cost_report_output.h"
#include "line_rows.h"

#include "rules/money.h"
#include "spreadsheet/workbook.h"

namespace salary::reports {

// The CSV's columns, a header row under the title lines; codes stay text, amounts
// numbers, days dates.
bool writeCostXlsx(const CostReport& report, const QString& path, bool force, QString* error) {
    using spreadsheet::Amount;
    using spreadsheet::Cell;
    spreadsheet::Workbook book;
    const QString name = costReportName(report);
    const QStringList titles{
        report.projection ? QStringLiteral("Fiscal-year cost projection") : QStringLiteral("Fiscal-year cost"),
        QStringLiteral("Fiscal year %1 to %2, as of %3")
            .arg(report.fiscalStart.toString(Qt::ISODate), report.fiscalStop.toString(Qt::ISODate),
                 report.asOf.toString(Qt::ISODate)),
        QStringLiteral("Rows by %1; %2 employees read").arg(costDepthName(report.depth)).arg(report.employees)};
    if (!book.begin(path, force, model::FileReaders::Umask, error) ||
        !book.addSheet(QStringLiteral("Cost"), titles, costRowHeadings(report), error))
        return false;
    return writeLineRows(
        book, report.lines,
        [&](const CostLine& l) {
            // The cells up to the two dates repeat in every row. The year is the one the fiscal
            // year ends in: 10/01/1997 to 09/30/1998 gives 1998.
            std::vector<Cell> row{name,
                                  report.asOf,
                                  double(report.fiscalStop.year()),
                                  report.first,
                                  report.last,
                                  costLineKind(l.kind),
                                  costLineLevel(report, l),
                                  l.fund,
                                  l.program,
                                  l.org,
                                  l.employee,
                                  Amount{l.cost.paid.salary},
                                  Amount{l.cost.paid.net},
                                  Amount{l.cost.paid.award},
                                  Amount{l.cost.paid.total()}};
            // The number of parts varies with the report, so a line must carry as many as have
            // headings, or the cells after them slide under the wrong ones.
            for (const Amounts& part : l.cost.parts)
                row.push_back(Amount{part.total()});
            if (report.compare) {
                row.push_back(report.previousFirst);
                row.push_back(report.previousLast);
                row.push_back(Amount{l.cost.previous.total()});
                // Paid less previous, so a rise is positive: 120000 cents against 100000 gives
                // 20000.
                row.push_back(Amount{rules::AddCents(l.cost.paid.total(), -l.cost.previous.total())});
            }
            return row;
        },
        error);
}

}  // namespace salary::reports
