#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <QTextStream>

#include <functional>
#include <memory>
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
    QStringList flags;  // other "--name" options, for the command to check
    QStringList rest;   // positional and flags together, in the order given
    bool help = false;
    bool quiet = false;    // errors only
    bool verbose = false;  // the program's logging categories too
};

// Reads --db PATH, --as-of YYYY-MM-DD (SALARY_AS_OF when not given), --quiet,
// --verbose and --help from args; the rest stays for the command. False with *error
// set on a bad value. The store named elsewhere is found by applySettings.
bool parseCommonOptions(const QStringList& args, CommonOptions* out, QString* error);

// The command's arguments checked against what it takes: the flags it knows and from
// least to most positional arguments. False with *error naming the first one at fault.
bool argumentsFit(const CommonOptions& o, const QStringList& knownFlags, qsizetype least, qsizetype most,
                  const QStringList& names, QString* error);

// Tells err why (when there is a reason) and the command's usage; answers the usage
// error's exit status, 2.
int usageError(QTextStream& err, const QString& why, const QString& usage);

}  // namespace salary::app

namespace salary::model {
class Store;
}

namespace salary::app {

// The store the options name, or null after telling err why it cannot be opened.
// Nothing is created where there is no store.
std::unique_ptr<model::Store> openStore(const CommonOptions& o, QTextStream& err);
// The same for a command that brings records in: where there is no store, one is
// created once canBringIn has found the records ready (it tells err when they are not).
std::unique_ptr<model::Store> openStoreToFill(const CommonOptions& o, QTextStream& err,
                                              const std::function<bool()>& canBringIn);

}  // namespace salary::app
