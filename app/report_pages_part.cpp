#include "parts.h"
#include "report_command.h"

#include "reports/page_painting.h"

#include <QGuiApplication>

// The entry of the report part for pages: a PDF file.
int salary_run_command(int& argc, char** argv, const char*, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    // Pages need fonts, which come with a GUI application; the command shows no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return salary::app::runReport({.pdf = salary::reports::writePdf}, options, out, err);
}
