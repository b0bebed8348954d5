#include "commands.h"

#include "model/exchange/commands.h"

namespace salary::app {
namespace {

using Import = int (*)(const QString&, model::Store&, bool, QTextStream&, QTextStream&);
using Export = int (*)(const QString&, const model::Store&, bool, QTextStream&, QTextStream&);

// DIR and one optional flag, the same for all four commands.
template <class Run>
int withFolder(const CommonOptions& o, QTextStream& out, QTextStream& err, const char* name,
               const QString& flag, Run run) {
    QString error;
    if (o.positional.size() != 1 || !onlyKnownFlags(o, {flag}, &error)) {
        err << (error.isEmpty() ? QString() : error + "\n") << "Usage: salary " << name << " DIR [" << flag
            << "] [--db PATH]\n";
        return 2;
    }
    auto store = openStore(o, err);
    if (!store)
        return 1;
    return run(o.positional.first(), *store, o.flags.contains(flag), out, err);
}

Command importCommand(const char* name, const char* usage, const char* summary, Import run) {
    return {name, usage, summary, [name, run](const CommonOptions& o, QTextStream& out, QTextStream& err) {
                return withFolder(o, out, err, name, QStringLiteral("--replace"), run);
            }};
}

Command exportCommand(const char* name, const char* usage, const char* summary, Export run) {
    return {name, usage, summary, [name, run](const CommonOptions& o, QTextStream& out, QTextStream& err) {
                return withFolder(o, out, err, name, QStringLiteral("--force"), run);
            }};
}

}  // namespace

std::vector<Command> exchangeCommands() {
    return {
        importCommand("import-paradox", "import-paradox DIR [--replace] [--db PATH]",
                      "read SALARY.DB, SALPERS.DB and SALHIST.DB from DIR into the store", exchange::importParadox),
        exportCommand("export-paradox", "export-paradox DIR [--force] [--db PATH]",
                      "write the three tables as Paradox table files into DIR", exchange::exportParadox),
        importCommand("import-csv", "import-csv DIR [--replace] [--db PATH]",
                      "read SALARY.csv, SALPERS.csv and SALHIST.csv from DIR into the store", exchange::importCsv),
        exportCommand("export-csv", "export-csv DIR [--force] [--db PATH]",
                      "write the three tables as CSV files into DIR", exchange::exportCsv),
    };
}

QString exchangeCommandsHelp() { return exchange::exchangeHelp(); }

}  // namespace salary::app
