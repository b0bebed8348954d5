#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace salary::app {

// The options every command shares: where the store is, which day is today and how
// much the command tells.
struct CommonOptions {
    QString storeLocation;
    bool storeGiven = false;    // by --db
    bool standardPlace = false; // the store is where stores live when nothing names one
    QString storeNote;          // why an older place was taken instead, for the user
    QString locale;             // SALARY_LOCALE or the settings' locale=; empty for the system's
    std::optional<QDate> asOf;
    QStringList positional;
    QStringList flags;  // other "--name" options, which the window takes none of
    QStringList rest;   // positional and flags together, in the order given: what a command reads
    bool help = false;
    bool quiet = false;    // errors only
    bool verbose = false;  // the program's logging categories too
};

}  // namespace salary::app
