/*
 * Declares the commands that run in separately loaded modules and names the module for the one
 * typed. The forms and option lists are function-local statics, built at first use, and the
 * functions that return Command lists pair them with a summary and a default part. partFor then
 * reads the typed arguments ahead of the command itself, and replaces that default when an option
 * asks for an output that another module writes. A misfit in the arguments leaves the default in
 * place, so that the command reads them again and reports it.
 */
#include "commands.h"

#include "audit_usage.h"
#include "exchange_forms.h"
#include "parts.h"
#include "schedule_commands.h"

#include "reports/report_table.h"

#include <algorithm>

// The commands that run in the program's parts, as --help shows them. The program
// itself names their part and loads it only to run one of them.
namespace salary::app {

// The files of other programs are read and written through the exchange library,
// which the exchange part brings; Paradox files are written through pxlib, which only
// export-paradox's part brings.
const CommandForm& exchangeForm(std::string_view name) {
    // Both imports copy this one option, so its wording in their help stays the same. The CSV
    // export words its own --force, as it may replace a single FILE as well as files in DIR.
    static const DeclaredOption replace{"--replace", {}, "import in place of every row the store holds"};
    static const DeclaredOption force{"--force", {}, "replace the files already in DIR"};
    // Built once and kept until the program ends, so the references returned below stay valid for
    // callers that hold them.
    static const std::vector<CommandForm> forms = {
        {.name = "import-paradox", .arguments = {"DIR"}, .options = {replace}},
        {.name = "export-paradox", .arguments = {"DIR"}, .options = {force}},
        {.name = "import-csv",
         .arguments = {"DIR"},
         .options = {replace,
                     {"--delimiter", "comma|semicolon|tab",
                      "the character between fields, in place of the one each file's header row shows"}}},
        {.name = "export-csv",
         .options = {{"--force", {}, "replace the files already in DIR, or FILE"},
                     {"--xlsx", "FILE",
                      "write the three tables as the sheets of one spreadsheet file (.xlsx), in place of DIR"}},
         .choices = "(DIR | --xlsx FILE)"},
    };
    // The name must be that of a form listed above, since the result of the search is dereferenced
    // as found. Comparing with a string_view compares the characters, not the addresses of the
    // literals.
    return *std::find_if(forms.begin(), forms.end(), [&](const CommandForm& f) { return f.name == name; });
}

// The part given here is the default. export-csv is listed under the exchange part, which writes
// its CSV files; with --xlsx, partFor sends it to the workbook part instead. A new exchange
// command needs its form in exchangeForm before it can be listed here.
std::vector<Command> exchangeCommands() {
    return {
        declaredCommand(exchangeForm("import-paradox"), "read SALARY.DB, SALPERS.DB and SALHIST.DB from DIR into the store",
                        {}, kExchangePart),
        declaredCommand(exchangeForm("export-paradox"), "write the three tables as Paradox table files into DIR", {},
                        kParadoxPart),
        declaredCommand(exchangeForm("import-csv"), "read SALARY.csv, SALPERS.csv and SALHIST.csv from DIR into the store",
                        {}, kExchangePart),
        declaredCommand(exchangeForm("export-csv"),
                        "write the three tables as CSV files into DIR, or as the sheets of one spreadsheet file", {},
                        kExchangePart),
    };
}

// This text is written by hand and takes nothing from the forms, so a change to an option's name
// or to what an import accepts has to be made here too.
QString exchangeCommandsHelp() {
    return QStringLiteral(
        "import-paradox DIR reads SALARY.DB, SALPERS.DB and SALHIST.DB from DIR; import-csv DIR reads "
        "SALARY.csv, SALPERS.csv and SALHIST.csv (UTF-8, RFC 4180 with the comma, semicolon or tab between "
        "fields that each file's header row shows, or that --delimiter names; a header row of field names, dates as "
        "YYYY-MM-DD, logicals as true or false, blanks as empty cells, and text that a spreadsheet would "
        "take for a formula, starting with =, +, -, @, a tab, a carriage return or ', behind one ' that "
        "import-csv removes). Either imports in one transaction, "
        "into an empty store or, with --replace, in place of every row the store holds. A row is refused, "
        "and listed with its file, row number (from 1, a CSV header row not counted), field and reason, "
        "when a value does not fit its field (text longer than the field or holding a control character "
        "other than the tab, a value that is no date, number "
        "or logical), when its NAME is blank, or when a SALPERS or SALHIST row has no imported employee of "
        "its NAME; the other rows are imported. The whole import is refused and the store left as it was "
        "when a file is missing, unreadable or damaged, when a file's fields are not the table's (one is "
        "missing, extra, repeated or of a type that does not fit), when a NAME is in two rows of SALARY or "
        "of SALPERS, when no row at all can be imported, or when the store holds employees and --replace "
        "is not given. export-paradox DIR and export-csv DIR write the three tables into DIR, and replace "
        "files already there only with --force; export-csv --xlsx FILE writes them as the sheets SALARY, SALPERS "
        "and SALHIST of one spreadsheet file (0600), text as text, money as numbers, dates as dates; a text holding a character that code page 437 cannot "
        "hold stops the Paradox export before any file is written. Messages never show a SALPERS value "
        "other than the NAME. import-csv warns of values a spreadsheet has probably changed (digits shorter than "
        "the field's others, as if leading zeros were dropped; numbers in exponent form in a text field), "
        "with a count per field, and stores them as given.");
}

// --json and --csv share the oneOf "format", so readOptions refuses the two together, while the
// filters above them can be combined freely with either.
const CommandForm& auditListingForm() {
    static const CommandForm form{
        .name = "audit",
        .options = {
            {"--employee", "NAME", "only the entries of the employee of this NAME, under any name it had"},
            {"--since", "YYYY-MM-DD", "only the entries made on this day (UTC) or later"},
            {"--until", "YYYY-MM-DD", "only the entries made on this day (UTC) or earlier"},
            {"--table", "T", "only the entries of the table SALARY, SALPERS or SALHIST"},
            {"--json", {}, "list the entries as JSON", "format"},
            {"--csv", {}, "list the entries as CSV", "format"},
        }};
    return form;
}

// Kept apart from the form because two places use it: auditSealForm builds its usage from the
// first entry, and auditCommands passes the whole list along with the command. --head must
// therefore stay first.
const std::vector<DeclaredOption>& auditVerifyOptions() {
    static const std::vector<DeclaredOption> options = {
        {"--head", "SEAL", "check too that the change log still holds this seal, printed by audit head earlier"}};
    return options;
}

// The option's usage, "--head SEAL", fills the %1, which gives "seal | verify [--head SEAL] |
// head". These are choices rather than arguments, so the form's read does not check the words; the
// command does.
const CommandForm& auditSealForm() {
    // Only verify takes --head: the usage shows it there.
    static const CommandForm form{
        .name = "audit", .choices = QStringLiteral("seal | verify [%1] | head").arg(optionUsage(auditVerifyOptions().front()))};
    return form;
}

const CommandForm& exportAuditForm() {
    static const CommandForm form{.name = "export-audit",
                                  .arguments = {"DIR"},
                                  .options = {{"--force", {}, "replace the change log's file already in DIR"}}};
    return form;
}

// The change log's export is written through the exchange library, and its listing
// shares the CSV of export-csv: both run in the exchange part.
std::vector<Command> auditCommands() {
    return {
        declaredCommand(auditListingForm(),
                        "list the change log, oldest first; personal values hidden from users who may not read them", {},
                        kExchangePart),
        declaredCommand(auditSealForm(),
                        "seal unsealed entries, check the seals (and that a noted head seal is still there), or print the "
                        "head seal",
                        {}, kExchangePart, auditVerifyOptions()),
        declaredCommand(exportAuditForm(), "write the change log with its seals as CSV into DIR", {}, kExchangePart),
    };
}

// Both options belong to apply, as their help says. The usage line is not derived from this list,
// so an option added here must also be written into scheduleUsage.
const std::vector<DeclaredOption>& scheduleOptions() {
    static const std::vector<DeclaredOption> options = {
        {"--effective", "YYYY-MM-DD", "apply: the day the schedule's new rates take effect"},
        {"--dry-run", {}, "apply: list what would be done, and store nothing"},
    };
    return options;
}

QString scheduleUsage() {
    return QStringLiteral("schedule [import FILE | apply --effective YYYY-MM-DD [--dry-run]] [--db PATH]");
}

// The schedule's file is read through the exchange library.
std::vector<Command> scheduleCommands() {
    // Made directly as a Command, with no CommandForm behind it: the usage and the options come
    // from the two functions above.
    return {{"schedule", scheduleUsage(),
             "list the pay schedule, replace it by a schedule CSV, or give every employee the rate of a schedule "
             "taking effect",
             {}, kExchangePart, true, scheduleOptions()}};
}

const std::vector<DeclaredOption>& reportDeclaredOptions() {
    static const std::vector<DeclaredOption> options = [] {
        // Copies the report library's own option table at the first call, so an option added there
        // is declared here without a change. The copies carry no oneOf, so readOptions does not
        // refuse a pair of them as exclusive.
        std::vector<DeclaredOption> all;
        for (const reports::ReportOption& o : reports::reportOptions())
            all.push_back({o.name, o.value, o.help});
        return all;
    }();
    return options;
}

// The report's JSON and CSV need Qt Core alone; its pages Qt GUI and fonts, its
// spreadsheets libxlsxwriter, each in a part of its own. One form for each report of
// the table.
std::vector<Command> reportCommands() {
    std::vector<Command> forms;
    // The entries share the name "report", the default part and the options, and differ in usage
    // and summary. Two reports in the table give two entries, in the table's order.
    for (const reports::Report& r : reports::reportTable())
        forms.push_back({"report", r.usage(), r.summary, {}, kReportPart, true, reportDeclaredOptions()});
    return forms;
}

namespace {

// The options given after the program and the command's name; false when they cannot
// be read, which the command then tells.
bool givenAfterName(int argc, char** argv, const std::vector<DeclaredOption>& declared, GivenOptions* given) {
    QStringList arguments;
    // Starts after the program, argv[0], and the command's name, argv[1]. For "export-csv --xlsx
    // pay.xlsx" typed after the program, arguments holds "--xlsx" and "pay.xlsx". The command's
    // name must therefore come first on the command line.
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    return readOptions(arguments, declared, given, &error);
}

}  // namespace

// Answers the file name of the module to open for the command as typed. "export-csv DIR" keeps the
// exchange part and "export-csv --xlsx pay.xlsx" gets the workbook part. "export-csv --xlsx"
// without a value fails in readOptions and keeps the exchange part, where the command tells the
// error.
const char* partFor(const Command& command, int argc, char** argv) {
    GivenOptions given;
    if (command.part == kReportPart && givenAfterName(argc, argv, reportDeclaredOptions(), &given)) {
        using enum reports::ReportOutput;
        // The options' names are asked of the reports library, so they are not spelled a second
        // time here. PDF is looked for first and decides the part if both outputs are given.
        if (given.has(reports::outputOption(Pdf)))
            return kReportPagesPart;
        if (given.has(reports::outputOption(Xlsx)))
            return kReportXlsxPart;
    }
    // The exchange commands do not enter the branch above, so given is still empty when it is
    // filled here. The name is tested first, which spares other commands this reading of their
    // arguments.
    if (command.name == std::string_view("export-csv") &&
        givenAfterName(argc, argv, exchangeForm("export-csv").options, &given) && given.has(QStringLiteral("--xlsx")))
        return kWorkbookPart;
    return command.part;
}

}  // namespace salary::app
