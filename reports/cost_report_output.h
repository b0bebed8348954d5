#pragma once

#include "cost_report.h"
#include "page_document.h"
#include "streamed_text.h"

#include <QLocale>

namespace salary::reports {

// Each writes the report a line at a time. False when the lines cannot be read back
// (*error set) or out refuses them (*error empty).
// One CSV record per line: kind (row, subtotal, total), the codes, the employee and
// the amounts as plain numbers.
bool writeCostCsv(const CostReport& report, const TextSink& out, QString* error);
// The report as one JSON object, indented.
bool writeCostJson(const CostReport& report, const TextSink& out, QString* error);
// The pages, amounts in the locale's currency format; the table's rows are read from
// the report as the pages are laid out.
PageDocument costPages(const CostReport& report, const QLocale& locale, const QDate& made);

// "Fiscal year 10/01/1997 to 09/30/1998, as of 03/16/1998"
QString fiscalPeriodText(const QDate& start, const QDate& stop, const QDate& asOf, const QLocale& locale);

}  // namespace salary::reports
