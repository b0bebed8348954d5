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
    const char* part = nullptr;  // the module that runs it, when it needs libraries the program starts without
    bool usesStore = true;       // false for a calculation alone: no store is looked for
    std::vector<DeclaredOption> options = {};  // its own options as its --help tells them
};

// The command its form declares: its usage, the options its --help lists (with more,
// those its usage shows among its choices) and whether it looks for a store.
inline Command declaredCommand(const CommandForm& form, QString summary, decltype(Command::run) run,
                               const char* part = nullptr, const std::vector<DeclaredOption>& more = {}) {
    std::vector<DeclaredOption> options = more;
    for (const DeclaredOption& o : form.helpOptions())
        options.push_back(o);
    return {form.name, form.usage(), std::move(summary), std::move(run), part,
            form.store != CommandForm::Store::None, std::move(options)};
}

std::vector<Command> accessCommands();
std::vector<Command> auditCommands();
std::vector<Command> backupCommands();
std::vector<Command> calculationCommands();
std::vector<Command> exchangeCommands();
std::vector<Command> infoCommands();
std::vector<Command> initCommands();
std::vector<Command> reportCommands();
std::vector<Command> increaseCommands();
std::vector<Command> scheduleCommands();
// The part that runs the command as the command line asks for it: a command's output
// may need libraries its other outputs do not. Read before there is an application,
// from the command line as the system gave it.
const char* partFor(const Command& command, int argc, char** argv);
// The report command's options, as the table of reports declares them.
const std::vector<DeclaredOption>& reportDeclaredOptions();
QString exchangeCommandsHelp();

}  // namespace salary::app
