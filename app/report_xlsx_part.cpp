/*
 * Runs the report command with writers for the cost and due spreadsheets, leaving pdf empty.
 */
#include "parts.h"
#include "report_command.h"

#include "reports/cost_report_xlsx.h"
#include "reports/due_report_xlsx.h"

#include <QCoreApplication>

// The entry of the report part for spreadsheet files.
int salary_run_command(int& argc, char** argv, const char*, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    // Must exist before runReport, which takes its arguments from QCoreApplication::arguments().
    QCoreApplication app(argc, argv);
    return salary::app::runReport(
        {.costXlsx = salary::reports::writeCostXlsx, .dueXlsx = salary::reports::writeDueXlsx}, options, out, err);
}
