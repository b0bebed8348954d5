#pragma once

#include "common_options.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace salary::app {

// Reads --db PATH, --as-of YYYY-MM-DD (SALARY_AS_OF when not given), --quiet,
// --verbose and --help from args; the rest stays for the command. False with *error
// set on a bad value. The store named elsewhere is found by applySettings.
bool parseCommonOptions(const QStringList& args, CommonOptions* out, QString* error);

// An option a command declares: its name, the value it takes as the usage shows it
// (empty for one that takes none) and what it does, for --help.
struct DeclaredOption {
    QString name;
    QString value;
    QString help;
    // Options of the same oneOf are given one or the other: [--list | --json].
    QString oneOf = {};
};

// --db, --as-of, --help, --quiet, --verbose (and -h, -q, -v): read by
// parseCommonOptions for every command.
bool isSharedOption(const QString& option);

// "--head SEAL"
QString optionUsage(const DeclaredOption& option);
// The options' lines for a command's --help, each with what it does.
QString optionsHelp(const std::vector<DeclaredOption>& options);

// The options read by readOptions.
struct GivenOptions {
    QStringList positional;
    std::map<QString, QString> values;  // of the declared options that take one
    QStringList flags;                  // the declared options that take none, given
    QStringList shared;                 // the options every command takes, given
    bool has(const QString& option) const { return values.count(option) > 0 || flags.contains(option); }
    QString value(const QString& option) const;
};

// Reads args as typed against the options the command declares. The options every
// command shares (--db, --as-of, --help, --quiet, --verbose) were read by
// parseCommonOptions and are passed over. False with *error naming the first one at
// fault: "--x needs a value.", "--x is given twice.", "Give --x or --y, not both."
// (two of one oneOf) or, for an option not declared, unknown(--x), by default
// "Unknown option --x.".
bool readOptions(const QStringList& args, const std::vector<DeclaredOption>& declared, GivenOptions* out,
                 QString* error, const std::function<QString(const QString&)>& unknown = {});

// What a command takes, declared once: its usage line, its --help and the reading of
// what it is given all come from it.
struct CommandForm {
    // Where the store is named: [--db PATH], --db TARGET (a store made there) or not
    // at all (a command that needs none).
    enum class Store { Optional, Target, None };
    const char* name;
    QStringList arguments = {};  // the positional arguments it needs, in order: DIR
    std::vector<DeclaredOption> options = {};
    Store store = Store::Optional;
    bool asOf = false;       // shows [--as-of YYYY-MM-DD]
    QString choices = {};    // words in place of arguments, which the command checks itself

    // "import-csv DIR [--replace] [--delimiter comma|semicolon|tab] [--db PATH]"
    QString usage() const;
    // The options its --help lists: its own, then the shared ones its usage shows.
    std::vector<DeclaredOption> helpOptions() const;
    // Reads o.rest as the form declares; without choices, the positional arguments
    // must be the ones declared. False with *error naming the first one at fault.
    bool read(const CommonOptions& o, GivenOptions* given, QString* error) const;
    // The same, but on a misfit tells err why and the usage.
    bool read(const CommonOptions& o, GivenOptions* given, QTextStream& err) const;
};

// Tells err why (when there is a reason) and the command's usage; answers the usage
// error's exit status, 2.
int usageError(QTextStream& err, const QString& why, const QString& usage);

}  // namespace salary::app

namespace salary::model {
class Store;
}

namespace salary::app {

// What a command does with its store: one that writes upgrades an older store,
// telling err so; one that only reads refuses it, and changes nothing.
enum class StoreUse { Read, Write };

// The store the options name, or null after telling err why it cannot be opened.
// Nothing is created where there is no store.
std::unique_ptr<model::Store> openStore(const CommonOptions& o, QTextStream& err, StoreUse use);
// The same for a command that brings records in (and so writes): where there is no
// store, one is created once canBringIn has found the records ready (it tells err
// when they are not).
std::unique_ptr<model::Store> openStoreToFill(const CommonOptions& o, QTextStream& err,
                                              const std::function<bool()>& canBringIn);

}  // namespace salary::app
