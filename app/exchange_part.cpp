/*
 * Looks up one command by name and runs it under a Qt application object. The table behind the
 * lookup holds functions of a single signature: folder commands are closures over a name and a
 * library function, and the two audit commands stand as they are. A folder command goes through
 * argument check, store opening and work in that order, and stops at the first that fails, with 2
 * for the arguments and 1 for the store.
 */
#include "audit_runs.h"
#include "parts.h"

#include "model/exchange/commands.h"

#include <QCoreApplication>

#include <functional>
#include <map>

namespace salary::app {
namespace {

using Run = std::function<int(const CommonOptions&, QTextStream&, QTextStream&)>;
using Import = int (*)(const QString&, model::Store&, bool, QTextStream&, QTextStream&);
using Export = int (*)(const QString&, const model::Store&, bool, QTextStream&, QTextStream&);

// DIR and one optional flag, the same for all four commands.
template <class Work>
int withFolder(const CommonOptions& o, QTextStream& out, QTextStream& err, const char* name,
               const QString& flag, Work work) {
    QString error;
    // The flag allowed is the one passed in, so --force on an import is refused as unknown, and so
    // is --replace on an export.
    if (o.positional.size() != 1 || !onlyKnownFlags(o, {flag}, &error)) {
        err << (error.isEmpty() ? QString() : error + "\n") << "Usage: salary " << name << " DIR [" << flag
            << "] [--db PATH]\n";
        return 2;
    }
    auto store = openStore(o, err);
    if (!store)
        return 1;
    // The work sees the flag only as true or false; its return value becomes the exit code.
    return work(o.positional.first(), *store, o.flags.contains(flag), out, err);
}

Run importRun(const char* name, Import work) {
    return [name, work](const CommonOptions& o, QTextStream& out, QTextStream& err) {
        return withFolder(o, out, err, name, QStringLiteral("--replace"), work);
    };
}

// Export work takes the store as const, unlike import work, so the two need separate wrappers.
Run exportRun(const char* name, Export work) {
    return [name, work](const CommonOptions& o, QTextStream& out, QTextStream& err) {
        return withFolder(o, out, err, name, QStringLiteral("--force"), work);
    };
}

const std::map<QString, Run>& runs() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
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

int salary_run_command(int& argc, char** argv, const char* name, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    // Created before the command runs, because Qt's plugin loading relies on an application
    // object.
    QCoreApplication app(argc, argv);
    const auto& runs = salary::app::runs();
    const auto run = runs.find(QString::fromLatin1(name));
    // An unknown name counts as a usage mistake and returns 2.
    if (run == runs.end()) {
        err << "The exchange part has no command " << name << ".\n";
        return 2;
    }
    return run->second(options, out, err);
}
