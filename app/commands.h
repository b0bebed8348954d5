#pragma once

#include "options.h"

#include <QTextStream>

#include <functional>

namespace salary::app {

// A batch command of the salary executable.
struct Command {
    const char* name;
    const char* usage;    // shown by --help
    const char* summary;
    std::function<int(const CommonOptions&, QTextStream& out, QTextStream& err)> run;  // empty when it paints
    bool takesAsOf = false;
    bool paints = false;  // makes pages, which need fonts: runs in the report part (parts.h)
};

std::vector<Command> accessCommands();
std::vector<Command> auditCommands();
std::vector<Command> calculationCommands();
std::vector<Command> exchangeCommands();
std::vector<Command> infoCommands();
std::vector<Command> reportCommands();
QString exchangeCommandsHelp();

}  // namespace salary::app
