/*
 * Supplies the Paradox writer to the exchange commands: the entry point passes runExchangeCommand
 * a function that exports the store through exportFiles in the Paradox format.
 */
#include "exchange_command.h"
#include "parts.h"

#include "model/exchange/paradox_export.h"

#include <QCoreApplication>

// The entry of the exchange part that writes Paradox table files.
int salary_run_command(int& argc, char** argv, const char* name, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    // QCoreApplication keeps a reference to argc and uses argv while it lives, so both come from
    // the caller unchanged.
    QCoreApplication app(argc, argv);
    const auto paradox = [](const QString& dir, const salary::model::Store& store, bool force, QTextStream& said,
                            QTextStream& refusals, const salary::exchange::RowProgress& rows) {
        return salary::exchange::exportFiles(salary::exchange::FileFormat::Paradox, dir, store, force, said, refusals,
                                             {}, rows);
    };
    return salary::app::runExchangeCommand({.paradox = paradox}, name, options, out, err);
}
