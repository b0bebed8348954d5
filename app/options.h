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

// The command's arguments checked against what it takes: the flags it knows and from
// least to most positional arguments. False with *error naming the first one at fault.
bool argumentsFit(const CommonOptions& o, const QStringList& knownFlags, qsizetype least, qsizetype most,
                  const QStringList& names, QString* error);

// An option a command declares: its name, the value it takes as the usage shows it
// (empty for one that takes none) and what it does, for --help.
struct OptionSpec {
    QString name;
    QString value;
    QString help;
};

// "--head SEAL"
QString optionUsage(const OptionSpec& option);
// The options' lines for a command's --help, each with what it does.
QString optionsHelp(const std::vector<OptionSpec>& options);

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
// fault: "--x needs a value.", "--x is given twice." or, for an option not declared,
// unknown(--x), by default "Unknown option --x.".
bool readOptions(const QStringList& args, const std::vector<OptionSpec>& declared, GivenOptions* out,
                 QString* error, const std::function<QString(const QString&)>& unknown = {});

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
