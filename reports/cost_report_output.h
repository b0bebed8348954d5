#pragma once

#include "cost_report.h"
#include "page_document.h"

#include <QJsonObject>
#include <QLocale>

namespace salary::reports {

// One CSV record per line: kind (row, subtotal, total), the codes, the employee and
// the amounts as plain numbers.
QString costCsv(const CostReport& report);
QJsonObject costJson(const CostReport& report);
// The pages, amounts in the locale's currency format.
PageDocument costPages(const CostReport& report, const QLocale& locale, const QDate& made);

// "Fiscal year 10/01/1997 to 09/30/1998, as of 03/16/1998"
QString fiscalPeriodText(const QDate& start, const QDate& stop, const QDate& asOf, const QLocale& locale);

}  // namespace salary::reports
