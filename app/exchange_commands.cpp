#include "audit_commands.h"
#include "parts.h"

#include "model/exchange/commands.h"

#include <QCoreApplication>

#include <functional>
#include <map>

namespace salary::app {
namespace {

using Import = std::function<int(const QString&, model::Store&, bool, QTextStream&, QTextStream&)>;
using Export = int (*)(const QString&, const model::Store&, bool, QTextStream&, QTextStream&);

// DIR and one optional flag, the same for all four commands.
bool folderUsage(const CommonOptions& o, QTextStream& err, const char* name, const QString& flag) {
    QString error;
    if (o.positional.size() == 1 && onlyKnownFlags(o, {flag}, &error))
        return true;
    err << (error.isEmpty() ? QString() : error + "\n") << "Usage: salary " << name << " DIR [" << flag
        << "] [--db PATH]\n";
    return false;
}

using Run = std::function<int(const CommonOptions&, QTextStream&, QTextStream&)>;

// An import makes its store where there is none, once its files are read and checked.
Run importRun(const char* name, exchange::FileFormat format, Import run,
              std::optional<exchange::CsvSeparator> separator = std::nullopt) {
    return [name, format, run, separator](const CommonOptions& o, QTextStream& out, QTextStream& err) {
        const QString flag = QStringLiteral("--replace");
        if (!folderUsage(o, err, name, flag))
            return 2;
        const QString& dir = o.positional.first();
        auto store = openStoreToFill(
            o, err, [&] { return exchange::checkImportFiles(format, dir, separator, err) == exchange::kExitDone; });
        if (!store)
            return exchange::kExitNothingDone;
        return run(dir, *store, o.flags.contains(flag), out, err);
    };
}

// import-csv takes --delimiter comma|semicolon|tab (or the character) beside DIR.
int importCsv(const CommonOptions& given, QTextStream& out, QTextStream& err) {
    CommonOptions o = given;
    std::optional<exchange::CsvSeparator> separator;
    const qsizetype at = o.rest.indexOf(QStringLiteral("--delimiter"));
    if (at >= 0) {
        const QString value = o.rest.value(at + 1);
        separator = exchange::csvSeparatorNamed(value);
        if (!separator) {
            err << "--delimiter expects comma, semicolon or tab" << (value.isEmpty() ? QString() : ", not \"" + value + '"')
                << ".\n";
            return 2;
        }
        o.flags.removeOne(QStringLiteral("--delimiter"));
        o.positional.removeOne(value);
    }
    const auto run = [separator](const QString& dir, model::Store& store, bool replace, QTextStream& o2,
                                 QTextStream& e2) { return exchange::importCsv(dir, store, replace, separator, o2, e2); };
    return importRun("import-csv", exchange::FileFormat::Csv, run, separator)(o, out, err);
}

Run exportRun(const char* name, Export run) {
    return [name, run](const CommonOptions& o, QTextStream& out, QTextStream& err) {
        const QString flag = QStringLiteral("--force");
        if (!folderUsage(o, err, name, flag))
            return 2;
        auto store = openStore(o, err, StoreUse::Read);
        if (!store)
            return exchange::kExitNothingDone;
        return run(o.positional.first(), *store, o.flags.contains(flag), out, err);
    };
}

// The commands of the exchange part: those that read and write files through the
// exchange library, the change log's listing and export among them.
const std::map<QString, Run>& exchangePartCommands() {
    static const std::map<QString, Run> all = {
        {"import-paradox", importRun("import-paradox", exchange::FileFormat::Paradox, exchange::importParadox)},
        {"export-paradox", exportRun("export-paradox", exchange::exportParadox)},
        {"import-csv", importCsv},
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
