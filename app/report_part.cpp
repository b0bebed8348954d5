#include "parts.h"
#include "report_command.h"

#include <QCoreApplication>

// The report part's entry: reports as JSON and CSV, on Qt Core alone.
int salary_run_command(int& argc, char** argv, const char*, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    QCoreApplication app(argc, argv);
    return salary::app::runReport({}, options, out, err);
}
