#pragma once

#include "options.h"

#include <QTextStream>

// The parts of the program that need Qt's GUI libraries: the window (widgets and the
// form host) and the report command (pages and fonts). Each is a module opened by the
// program only when it is asked for, so that every other command starts on Qt Core and
// the store alone. Each module offers one entry point, found by its C name.
extern "C" {

// Opens the entry form SALARY on the store and runs until it closes. With demo, the
// store is the demo store, filled when it is first created.
int salary_run_window(int& argc, char** argv, const salary::app::CommonOptions& options, bool demo);

// Runs "salary report ..." with its arguments as given on the command line.
int salary_run_report(int& argc, char** argv, const salary::app::CommonOptions& options, QTextStream& out,
                      QTextStream& err);
}

namespace salary::app {

// The file names of the modules, in the folder of the program's own libraries.
inline constexpr char kWindowPart[] = "window_part.so";
inline constexpr char kReportPart[] = "report_part.so";

// Open the part and run its entry point; on a part that cannot be opened, tell err why
// and answer 1.
int runWindow(int& argc, char** argv, const CommonOptions& options, bool demo, QTextStream& err);
int runReport(int& argc, char** argv, const CommonOptions& options, QTextStream& out, QTextStream& err);

}  // namespace salary::app
