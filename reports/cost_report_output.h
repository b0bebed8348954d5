#pragma once

#include "cost_report.h"
#include "page_document.h"
#include "streamed_text.h"

#include <QLocale>

namespace salary::reports {

// Each writes the report a line at a time, its reconciliation last. False when the lines
// cannot be read back (*error set) or out refuses them (*error empty).
// Two tables, a blank record between them, each with one header record and in every
// record the report ("cost", or "cost projection" when days after its day are
// reported), its day, its fiscal year and the record's level: the lines (kind row,
// subtotal or total, the codes, the employee and the amounts as plain numbers), then
// the reconciliation.
// What the files that read a cost report call its lines: the line (row, subtotal or
// total), its level (the depth of a row, the level a subtotal closes, all), and a
// part's name (its month, or the days to the day and those projected).
QString costLineKind(CostLine::Kind kind);
QString costLineLevel(const CostReport& report, const CostLine& line);
QString costPartKey(const CostReport& report, std::size_t part);
// The heading of each column of the lines, in the CSV and in the spreadsheet.
QStringList costRowHeadings(const CostReport& report);

bool writeCostCsv(const CostReport& report, const TextSink& out, QString* error);
// The report as one JSON object, indented.
bool writeCostJson(const CostReport& report, const TextSink& out, QString* error);
// The pages, amounts in the locale's currency format; the table's rows are read from
// the report as the pages are laid out. A projection says so in the title of every page.
PageDocument costPages(const CostReport& report, const QLocale& locale, const QDate& made);

// "cost" or "cost projection"
QString costReportName(const CostReport& report);

// "Fiscal year 10/01/1997 to 09/30/1998, as of 03/16/1998"
QString fiscalPeriodText(const QDate& start, const QDate& stop, const QDate& asOf, const QLocale& locale);

}  // namespace salary::reports
