#pragma once

#include "options.h"

#include <QTextStream>

// The parts of the program that need libraries the program itself does not start
// with: the window (Qt Widgets and the form host), the report command (on Qt Core for
// JSON and CSV, with Qt GUI and fonts for pages, with libxlsxwriter for spreadsheets)
// and the commands that read and write files of other programs (the exchange library;
// with pxlib for Paradox files written, with libxlsxwriter for a spreadsheet). Each is
// a module the program opens only when one of its commands, with that output, is
// asked for, so that --help and the store's own commands start on Qt Core and the
// store alone. A module offers one entry point, found by its C name.
extern "C" {

// Opens the entry form SALARY on the store and runs until it closes. With demo, the
// store is the demo store, filled when it is first created.
int salary_run_window(int& argc, char** argv, const salary::app::CommonOptions& options, bool demo);

// Runs the part's command named name, in an application of the kind the part needs.
int salary_run_command(int& argc, char** argv, const char* name, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err);
}

namespace salary::app {

// The file names of the modules, in the folder of the program's own libraries.
inline constexpr char kWindowPart[] = "window_part.so";
inline constexpr char kReportPart[] = "report_part.so";  // JSON and CSV
inline constexpr char kReportPagesPart[] = "report_pages_part.so";  // PDF
inline constexpr char kReportXlsxPart[] = "report_xlsx_part.so";
inline constexpr char kExchangePart[] = "exchange_part.so";  // CSV, the change log, the pay schedule
inline constexpr char kParadoxPart[] = "paradox_part.so";      // writes Paradox table files
inline constexpr char kWorkbookPart[] = "workbook_part.so";    // writes one spreadsheet file

// Open the part and run its entry point; on a part that cannot be opened, tell err why
// and answer 1.
int runWindow(int& argc, char** argv, const CommonOptions& options, bool demo, QTextStream& err);
int runInPart(const char* part, int& argc, char** argv, const char* name, const CommonOptions& options,
              QTextStream& out, QTextStream& err);

}  // namespace salary::app
