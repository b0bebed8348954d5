/*
 * Maps the names of the exchange commands to functions and runs the one asked for. Imports and
 * exports are built from a name and a file format, so the Paradox and CSV commands share their
 * code, while the audit and schedule commands are wrapped to fit the same signature. The writers
 * for Paradox and spreadsheet files come from the caller and are passed along to every command. An
 * import or export shows progress on the error stream, holds back its closing words until the work
 * is over and returns the exchange library's exit code.
 */
#include "audit_commands.h"
#include "exchange_command.h"
#include "exchange_forms.h"
#include "progress_line.h"
#include "schedule_commands.h"

#include <functional>
#include <map>

namespace salary::app {
namespace {

using Run = std::function<int(const ExchangeFileWriters&, const CommonOptions&, QTextStream&, QTextStream&)>;

// A command that writes no file of the part's own.
Run plain(int (*run)(const CommonOptions&, QTextStream&, QTextStream&)) {
    // The writers are accepted and ignored, so that commands that do not need them fit in the same
    // map.
    return [run](const ExchangeFileWriters&, const CommonOptions& o, QTextStream& out, QTextStream& err) {
        return run(o, out, err);
    };
}

// An import makes its store where there is none, once its files are read and checked.
// import-csv takes --delimiter comma|semicolon|tab (or the character) beside DIR.
Run importRun(const char* name, exchange::FileFormat format) {
    // The pointer to the name is kept, not its text, so it has to outlive the function returned;
    // the string literals in the table below do.
    return [name, format](const ExchangeFileWriters&, const CommonOptions& o, QTextStream&, QTextStream& err) {
        const CommandForm& form = exchangeForm(name);
        GivenOptions given;
        if (!form.read(o, &given, err))
            return 2;
        // Left empty when --delimiter is not given, and passed on that way to both the check and
        // the import, so the two work from the same choice.
        std::optional<exchange::CsvSeparator> separator;
        if (given.has(QStringLiteral("--delimiter"))) {
            const QString value = given.value(QStringLiteral("--delimiter"));
            separator = exchange::csvSeparatorNamed(value);
            if (!separator)
                return usageError(err, QStringLiteral("--delimiter expects comma, semicolon or tab, not \"%1\".").arg(value),
                                  form.usage());
        }
        const QString& dir = given.positional.first();
        // The files are checked through this callback, so that files that fail the check do not
        // leave a new, empty store behind.
        auto store = openStoreToFill(
            o, err, [&] { return exchange::checkImportFiles(format, dir, separator, err) == exchange::kExitDone; });
        if (!store)
            return exchange::kExitNothingDone;
        ProgressLine progress(err, o.quiet, QStringLiteral("rows read"));
        const exchange::RowProgress rows = [&progress](qint64 n, double done) { progress.show(n, done); };
        // What the import did comes last, on standard error: standard output is for
        // data, and an import gives none.
        QString told;
        QTextStream said(&told);
        const bool replace = given.has(QStringLiteral("--replace"));
        // Refusals go through the progress line's own stream, since both write to the same error
        // stream while rows are being read.
        QTextStream& refusals = progress.messages();
        const int code = format == exchange::FileFormat::Csv
                             ? exchange::importCsv(dir, *store, replace, separator, said, refusals, rows)
                             : exchange::importFiles(format, dir, *store, replace, said, refusals, {}, rows);
        // The order matters: first the refusals still waiting, then the progress line removed, and
        // only then the closing words. With --quiet those words are dropped, but the refusals
        // still appear.
        refusals.flush();
        progress.clear();
        said.flush();
        if (!o.quiet)
            err << told;
        return code;
    };
}

// export-csv --xlsx FILE writes the three tables as the sheets of one spreadsheet
// file, in place of DIR.
Run exportRun(const char* name, exchange::FileFormat format) {
    return [name, format](const ExchangeFileWriters& files, const CommonOptions& o, QTextStream&, QTextStream& err) {
        const CommandForm& form = exchangeForm(name);
        GivenOptions given;
        if (!form.read(o, &given, err))
            return 2;
        // An empty value stands for --xlsx not being given, and from here on it decides between
        // one file and a folder.
        const QString sheets = given.value(QStringLiteral("--xlsx"));
        const qsizetype dirs = given.positional.size();
        if (!sheets.isEmpty() && dirs > 0)
            return usageError(err, QStringLiteral("--xlsx FILE takes no DIR, not \"%1\".").arg(given.positional[0]),
                              form.usage());
        // The form alone cannot demand DIR, because --xlsx takes its place. With neither, DIR is
        // reported missing; with "a b", the message names "b".
        if (sheets.isEmpty() && dirs != 1)
            return usageError(err,
                              dirs == 0 ? QStringLiteral("DIR is missing.")
                                        : QStringLiteral("Unexpected argument \"%1\" after DIR.").arg(given.positional[1]),
                              form.usage());
        auto store = openStore(o, err, StoreUse::Read);
        if (!store)
            return exchange::kExitNothingDone;
        ProgressLine progress(err, o.quiet, QStringLiteral("rows written"));
        QString told;
        QTextStream said(&told);
        QTextStream& refusals = progress.messages();
        const bool force = given.has(QStringLiteral("--force"));
        const auto rows = [&progress](qint64 n, double done) { progress.show(n, done); };
        // The workbook and Paradox writers are set only by the part that writes that kind of file,
        // so the part opened has to match the options: calling an empty std::function throws. CSV
        // needs neither of them.
        const int code = !sheets.isEmpty() ? files.workbook(sheets, *store, force, said, refusals, rows)
                         : format == exchange::FileFormat::Csv
                             ? exchange::exportCsvFiles(given.positional.first(), *store, force, said, refusals, {}, rows)
                             : files.paradox(given.positional.first(), *store, force, said, refusals, rows);
        refusals.flush();
        progress.clear();
        said.flush();
        if (!o.quiet)
            err << told;
        return code;
    };
}

// The commands of the exchange part: those that read and write files through the
// exchange library, the change log's listing and export among them.
const std::map<QString, Run>& exchangePartCommands() {
    // Built on the first call and kept. An import or export has its name twice, as the key it is
    // found by and as the name its form is looked up with, and the two have to be the same.
    static const std::map<QString, Run> all = {
        {"import-paradox", importRun("import-paradox", exchange::FileFormat::Paradox)},
        {"export-paradox", exportRun("export-paradox", exchange::FileFormat::Paradox)},
        {"import-csv", importRun("import-csv", exchange::FileFormat::Csv)},
        {"export-csv", exportRun("export-csv", exchange::FileFormat::Csv)},
        {"audit", plain(audit)},
        {"export-audit", plain(exportAudit)},
        {"schedule", plain(schedule)},
    };
    return all;
}

}  // namespace

int runExchangeCommand(const ExchangeFileWriters& files, const char* name, const CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    const auto& commands = exchangePartCommands();
    const auto command = commands.find(QString::fromLatin1(name));
    // Looked up with find(), as operator[] cannot be used on a const map and an unknown name has
    // to end in a message and exit code 2.
    if (command == commands.end()) {
        err << "The exchange part has no command " << name << ".\n";
        return 2;
    }
    return command->second(files, options, out, err);
}

}  // namespace salary::app
