#include "exchange_command.h"
#include "parts.h"

#include <QCoreApplication>

// The exchange part's entry: CSV files, the reading of Paradox table files, the
// change log and the pay schedule.
int salary_run_command(int& argc, char** argv, const char* name, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    QCoreApplication app(argc, argv);
    return salary::app::runExchangeCommand({}, name, options, out, err);
}
