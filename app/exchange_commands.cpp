#include "audit_commands.h"
#include "parts.h"

#include "model/exchange/commands.h"

#include <QCoreApplication>

#include <functional>
#include <map>

namespace salary::app {
namespace {

using Import = int (*)(const QString&, model::Store&, bool, QTextStream&, QTextStream&);
using Export = int (*)(const QString&, const model::Store&, bool, QTextStream&, QTextStream&);

// DIR and one optional flag, the same for all four commands.
template <class Run>
int withFolder(const CommonOptions& o, QTextStream& out, QTextStream& err, const char* name,
               const QString& flag, StoreUse use, Run run) {
    QString error;
    if (o.positional.size() != 1 || !onlyKnownFlags(o, {flag}, &error)) {
        err << (error.isEmpty() ? QString() : error + "\n") << "Usage: salary " << name << " DIR [" << flag
            << "] [--db PATH]\n";
        return 2;
    }
    auto store = openStore(o, err, use);
    if (!store)
        return 1;
    return run(o.positional.first(), *store, o.flags.contains(flag), out, err);
}

using Run = std::function<int(const CommonOptions&, QTextStream&, QTextStream&)>;

Run importRun(const char* name, Import run) {
    return [name, run](const CommonOptions& o, QTextStream& out, QTextStream& err) {
        return withFolder(o, out, err, name, QStringLiteral("--replace"), StoreUse::Write, run);
    };
}

Run exportRun(const char* name, Export run) {
    return [name, run](const CommonOptions& o, QTextStream& out, QTextStream& err) {
        return withFolder(o, out, err, name, QStringLiteral("--force"), StoreUse::Read, run);
    };
}

// The commands of the exchange part: those that read and write files through the
// exchange library, the change log's listing and export among them.
const std::map<QString, Run>& exchangePartCommands() {
    static const std::map<QString, Run> all = {
        {"import-paradox", importRun("import-paradox", exchange::importParadox)},
        {"export-paradox", exportRun("export-paradox", exchange::exportParadox)},
        {"import-csv", importRun("import-csv", exchange::importCsv)},
        {"export-csv", exportRun("export-csv", exchange::exportCsv)},
        {"audit", audit},
        {"export-audit", exportAudit},
    };
    return all;
}

}  // namespace
}  // namespace salary::app

// The exchange part's entry.
int salary_run_command(int& argc, char** argv, const char* name, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    QCoreApplication app(argc, argv);
    const auto& commands = salary::app::exchangePartCommands();
    const auto command = commands.find(QString::fromLatin1(name));
    if (command == commands.end()) {
        err << "The exchange part has no command " << name << ".\n";
        return 2;
    }
    return command->second(options, out, err);
}
