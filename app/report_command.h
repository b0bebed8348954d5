#pragma once

#include "options.h"

#include "reports/cost_report.h"
#include "reports/due_report.h"
#include "reports/page_document.h"

#include <QLocale>
#include <QTextStream>

#include <functional>

namespace salary::app {

// What a report writes besides JSON and CSV, brought by the part that runs it: pages
// as a PDF file (Qt GUI and its fonts), the cost and due reports as spreadsheet files
// (libxlsxwriter). The program opens the part of the output asked for, so a report
// to JSON or CSV loads neither; a part leaves empty what it does not write.
struct ReportFileWriters {
    std::function<bool(const reports::PageDocument&, const QString& path, const QLocale&, QString* error, bool force)>
        pdf = {};
    std::function<bool(const reports::CostReport&, const QString& path, bool force, QString* error)> costXlsx = {};
    std::function<bool(const reports::DueReport&, const QString& path, bool force, QString* error)> dueXlsx = {};
};

// The report command, as the command line asks for it, in the application the part made.
int runReport(const ReportFileWriters& files, const CommonOptions& o, QTextStream& out, QTextStream& err);

}  // namespace salary::app
