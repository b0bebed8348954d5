/*
 * Holds the reports and their options as two constant lists and answers from them with names,
 * usage lines and lookups. The lists are tied by option name alone: a report gives its options as
 * strings, and optionUsage looks up the value each one takes in the other list. Both are built on
 * their first call and then stay, so references and pointers into them hold until the program
 * ends. Outputs are enumerators that become option names in one place, outputOption.
 */
#include "report_table.h"

#include <algorithm>

namespace salary::reports {

// The defaults in the help texts are only words; no code here applies them, so a default changed
// elsewhere must be changed here too.
const std::vector<ReportOption>& reportOptions() {
    static const std::vector<ReportOption> options = {
        {"--as-of", "DATE", "the day the report is made for (default: today)"},
        {"--by", "fund|program|org|employee", "how far the costs are broken down (default: fund)"},
        {"--fiscal-year", "YYYY", "the fiscal year that ends on September 30 of YYYY, reported as of that day"},
        {"--within", "DAYS", "the increases due within so many days from the day (default: 90)"},
        {"--projection", {}, "the cost to the day and, projected at the rates in force, from the next day to September 30"},
        {"--by-month", {}, "the cost of each month, October to September"},
        {"--compare", {}, "the year before over the same days beside each line"},
        {"--from", "DAY", "the first day reported, YYYY-MM-DD (default: October 1 of the fiscal year)"},
        {"--to", "DAY", "the last day reported, YYYY-MM-DD, in the fiscal year of --from (default: the day)"},
        {"--fund", "CODE", "only the history rows of this Fund_Code"},
        {"--program", "CODE", "only the history rows of this Program_Code"},
        {"--org", "CODE", "only the history rows of this Org_Code"},
        {"--pdf", "FILE", "write the report's pages into FILE as PDF"},
        {"--csv", "FILE", "write the report into FILE as CSV; - is standard output"},
        {"--xlsx", "FILE", "write the report into FILE as a spreadsheet (.xlsx): codes as text, amounts as numbers, "
                           "dates as dates"},
        {"--json", {}, "write the report to standard output as JSON"},
        {"--force", {}, "replace a file already at FILE"},
    };
    return options;
}

const std::vector<Report>& reportTable() {
    using enum ReportOutput;
    // Entries are filled by position in the order of Report's fields, so two strings swapped by
    // mistake would still compile. The inner braces of the options are the usage's brackets:
    // --as-of and --fiscal-year share one, --by has its own.
    static const std::vector<Report> table = {
        {ReportKind::Cost, "cost", {}, {}, "The cost report",
         "what the fiscal year has cost, by fund, program, org or employee", "Fiscal-year cost", "Cost report",
         {{"--as-of", "--fiscal-year"}, {"--by"}, {"--projection"}, {"--by-month"}, {"--compare"}, {"--from"}, {"--to"},
          {"--fund"}, {"--program"}, {"--org"}},
         {Pdf, Csv, Xlsx, Json}},
        {ReportKind::Due, "due", {}, {}, "The due report", "the step and grade increases due, and those past due",
         "Due step and grade increases", "Due report", {{"--within"}, {"--as-of"}}, {Pdf, Csv, Xlsx, Json}},
        {ReportKind::Sheet, "sheet", "NAME", "The sheet needs the employee's NAME.", "The sheet",
         "one employee's record sheet", "Sheet of the employee shown", "Employee sheet", {{"--as-of"}}, {Pdf, Json}},
    };
    return table;
}

// Searches every group for the exact name. Outputs and --force stand in no group, so the answer
// for them is false.
bool Report::takes(const QString& option) const {
    return std::any_of(options.begin(), options.end(), [&](const QStringList& group) { return group.contains(option); });
}

bool Report::writes(ReportOutput output) const {
    return std::find(outputs.begin(), outputs.end(), output) != outputs.end();
}

// The due report gives: report due [--within DAYS] [--as-of DATE] (--pdf FILE | --csv FILE |
// --xlsx FILE | --json) [--force]. Square brackets hold one group each, round ones the outputs.
QString Report::usage() const {
    QString text = QStringLiteral("report ") + name;
    if (!argument.isEmpty())
        text += ' ' + argument;
    for (const QStringList& group : options) {
        QStringList forms;
        for (const QString& option : group)
            forms << optionUsage(option);
        text += QStringLiteral(" [%1]").arg(forms.join(QStringLiteral(" | ")));
    }
    QStringList written;
    for (const ReportOutput output : outputs)
        written << optionUsage(outputOption(output));
    return text + QStringLiteral(" (%1) [%2]").arg(written.join(QStringLiteral(" | ")), optionUsage("--force"));
}

const Report* reportNamed(const QString& name) {
    const auto& table = reportTable();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Report& r) { return r.name == name; });
    return found == table.end() ? nullptr : &*found;
}

QString reportNames() {
    QStringList names;
    for (const Report& r : reportTable())
        names << r.name;
    // Needs at least one report in the table, as takeLast must not be called on an empty list. A
    // single name comes back alone, without comma or "or".
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString outputOption(ReportOutput output) {
    switch (output) {
    case ReportOutput::Pdf: return QStringLiteral("--pdf");
    case ReportOutput::Csv: return QStringLiteral("--csv");
    case ReportOutput::Xlsx: return QStringLiteral("--xlsx");
    case ReportOutput::Json: return QStringLiteral("--json");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new enumerator is not handled.
    return {};
}

// Drops the two dashes, so --xlsx becomes XLSX; an option name must therefore start with exactly
// two.
QString outputFormat(ReportOutput output) { return outputOption(output).mid(2).toUpper(); }

bool isOutputOption(const QString& option) {
    return option == QLatin1String("--force") ||
           std::any_of(kReportOutputs.begin(), kReportOutputs.end(),
                       [&](ReportOutput output) { return outputOption(output) == option; });
}

QString optionUsage(const QString& option) {
    for (const ReportOption& o : reportOptions())
        if (o.name == option)
            return o.value.isEmpty() ? o.name : o.name + ' ' + o.value;
    // A name that is not in the list comes back bare, without a value or an error.
    return option;
}

}  // namespace salary::reports
