#pragma once

#include "options.h"

#include <QTextStream>

#include <functional>

namespace salary::app {

// A batch command of the salary executable.
struct Command {
    const char* name;
    QString usage;  // shown by --help
    QString summary;
    std::function<int(const CommonOptions&, QTextStream& out, QTextStream& err)> run;  // empty for a part's
    bool takesAsOf = false;
    const char* part = nullptr;  // the module that runs it, when it needs libraries the program starts without
    bool usesStore = true;       // false for a calculation alone: no store is looked for
    std::vector<OptionSpec> options = {};  // its own options as its --help tells them
};

std::vector<Command> accessCommands();
std::vector<Command> auditCommands();
std::vector<Command> backupCommands();
std::vector<Command> calculationCommands();
std::vector<Command> exchangeCommands();
std::vector<Command> infoCommands();
std::vector<Command> initCommands();
std::vector<Command> reportCommands();
// The report command's options, as the table of reports declares them.
const std::vector<OptionSpec>& reportOptionSpecs();
QString exchangeCommandsHelp();

}  // namespace salary::app
