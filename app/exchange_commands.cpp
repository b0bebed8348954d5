#include "audit_commands.h"
#include "parts.h"
#include "progress_line.h"
#include "table_workbook.h"

#include "model/exchange/commands.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <map>

namespace salary::app {
namespace {

// DIR and one optional flag, the same for all four commands; false after telling err
// what does not fit.
bool folderUsage(const CommonOptions& o, QTextStream& err, const char* name, const QString& flag, const QString& more = {}) {
    QString error;
    if (argumentsFit(o, {flag}, 1, 1, {QStringLiteral("DIR")}, &error))
        return true;
    usageError(err, error, QStringLiteral("%1 DIR [%2]%3 [--db PATH]").arg(QLatin1String(name), flag, more));
    return false;
}

using Run = std::function<int(const CommonOptions&, QTextStream&, QTextStream&)>;

// An import makes its store where there is none, once its files are read and checked.
Run importRun(const char* name, exchange::FileFormat format, std::optional<exchange::CsvSeparator> separator = std::nullopt,
              const QString& more = {}) {
    return [name, format, separator, more](const CommonOptions& o, QTextStream&, QTextStream& err) {
        const QString flag = QStringLiteral("--replace");
        if (!folderUsage(o, err, name, flag, more))
            return 2;
        const QString& dir = o.positional.first();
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
        const bool replace = o.flags.contains(flag);
        QTextStream& refusals = progress.messages();
        const int code = format == exchange::FileFormat::Csv
                             ? exchange::importCsv(dir, *store, replace, separator, said, refusals, rows)
                             : exchange::importFiles(format, dir, *store, replace, said, refusals, {}, rows);
        refusals.flush();
        progress.clear();
        said.flush();
        if (!o.quiet)
            err << told;
        return code;
    };
}

// import-csv takes --delimiter comma|semicolon|tab (or the character) beside DIR.
int importCsv(const CommonOptions& given, QTextStream& out, QTextStream& err) {
    CommonOptions o = given;
    std::optional<exchange::CsvSeparator> separator;
    const QString more = QStringLiteral(" [--delimiter comma|semicolon|tab]");
    const qsizetype at = o.rest.indexOf(QStringLiteral("--delimiter"));
    if (at >= 0) {
        const QString value = o.rest.value(at + 1);
        separator = exchange::csvSeparatorNamed(value);
        if (!separator)
            return usageError(err,
                              QStringLiteral("--delimiter expects comma, semicolon or tab%1.")
                                  .arg(value.isEmpty() ? QString() : ", not \"" + value + '"'),
                              QStringLiteral("import-csv DIR [--replace]%1 [--db PATH]").arg(more));
        o.flags.removeOne(QStringLiteral("--delimiter"));
        // The value itself, by its place: DIR may be spelled the same.
        const auto valueAmongPositional =
            std::count_if(o.rest.begin(), o.rest.begin() + at + 1, [](const QString& a) { return !a.startsWith(QLatin1String("--")); });
        o.positional.removeAt(valueAmongPositional);
    }
    return importRun("import-csv", exchange::FileFormat::Csv, separator, more)(o, out, err);
}

Run exportRun(const char* name, exchange::FileFormat format) {
    return [name, format](const CommonOptions& o, QTextStream&, QTextStream& err) {
        const QString flag = QStringLiteral("--force");
        if (!folderUsage(o, err, name, flag))
            return 2;
        auto store = openStore(o, err, StoreUse::Read);
        if (!store)
            return exchange::kExitNothingDone;
        ProgressLine progress(err, o.quiet, QStringLiteral("rows written"));
        QString told;
        QTextStream said(&told);
        QTextStream& refusals = progress.messages();
        const int code = exchange::exportFiles(format, o.positional.first(), *store, o.flags.contains(flag), said,
                                               refusals, {}, [&progress](qint64 n, double done) { progress.show(n, done); });
        refusals.flush();
        progress.clear();
        said.flush();
        if (!o.quiet)
            err << told;
        return code;
    };
}

// export-csv --xlsx FILE writes the three tables as the sheets of one spreadsheet file,
// in place of DIR.
int exportCsv(const CommonOptions& given, QTextStream& out, QTextStream& err) {
    const qsizetype at = given.rest.indexOf(QStringLiteral("--xlsx"));
    if (at < 0)
        return exportRun("export-csv", exchange::FileFormat::Csv)(given, out, err);
    const QString usage = QStringLiteral("export-csv (DIR | --xlsx FILE) [--force] [--db PATH]");
    const QString file = given.rest.value(at + 1);
    if (file.isEmpty() || file.startsWith(QLatin1String("--")))
        return usageError(err, QStringLiteral("--xlsx needs the spreadsheet file's name."), usage);
    CommonOptions o = given;
    o.flags.removeOne(QStringLiteral("--xlsx"));
    // The value itself, by its place: DIR may be spelled the same.
    o.positional.removeAt(std::count_if(o.rest.begin(), o.rest.begin() + at + 1,
                                        [](const QString& a) { return !a.startsWith(QLatin1String("--")); }));
    QString error;
    if (!argumentsFit(o, {QStringLiteral("--force")}, 0, 0, {}, &error))
        return usageError(
            err, error.replace(QLatin1String("the command takes none"), QLatin1String("--xlsx takes no DIR")), usage);
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return exchange::kExitNothingDone;
    ProgressLine progress(err, o.quiet, QStringLiteral("rows written"));
    QString told;
    QTextStream said(&told);
    const bool force = o.flags.contains(QStringLiteral("--force"));
    const int code = exportWorkbook(file, *store, force, said, progress.messages(),
                                    [&progress](qint64 n, double done) { progress.show(n, done); });
    progress.messages().flush();
    progress.clear();
    said.flush();
    if (!o.quiet)
        err << told;
    return code;
}

// The commands of the exchange part: those that read and write files through the
// exchange library, the change log's listing and export among them.
const std::map<QString, Run>& exchangePartCommands() {
    static const std::map<QString, Run> all = {
        {"import-paradox", importRun("import-paradox", exchange::FileFormat::Paradox)},
        {"export-paradox", exportRun("export-paradox", exchange::FileFormat::Paradox)},
        {"import-csv", importCsv},
        {"export-csv", exportCsv},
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
