#include "exchange_command.h"
#include "parts.h"
#include "table_workbook.h"

#include <QCoreApplication>

// The entry of the exchange part that writes the tables as one spreadsheet file.
int salary_run_command(int& argc, char** argv, const char* name, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    QCoreApplication app(argc, argv);
    return salary::app::runExchangeCommand({.workbook = salary::app::exportWorkbook}, name, options, out, err);
}
