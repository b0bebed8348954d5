#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace salary::reports {

// The office's reports, one entry each. The report command's usage, help and dispatch,
// the window's Reports dialog and the man page and completion made from --help all
// read them here, so that no list of reports can differ from another. Qt Core alone:
// the program lists the reports without loading the part that makes them.

enum class ReportKind { Cost, Due, Sheet };

// What a report can be written as.
enum class ReportOutput { Pdf, Csv, Xlsx, Json };
inline constexpr std::array kReportOutputs = {ReportOutput::Pdf, ReportOutput::Csv, ReportOutput::Xlsx,
                                              ReportOutput::Json};

// An option of the report command: its name, the value it takes as the usage shows it
// (empty for one that takes none), and what it does.
struct ReportOption {
    QString name;
    QString value;
    QString help;
};

struct Report {
    ReportKind kind;
    QString name;      // as the command line names it: report cost
    QString argument;  // what it takes after its name, empty for nothing: NAME
    QString missing;   // said when the argument is not given
    QString subject;   // how its messages name it: "The cost report does not take --by."
    QString summary;   // shown by help
    QString caption;   // its choice in the Reports dialog
    QString done;      // the line said once it is written: "Cost report as of ..."
    // The options it takes besides its outputs and --force, in the usage's order; the
    // alternatives of one bracket (--as-of | --fiscal-year) together.
    std::vector<QStringList> options;
    std::vector<ReportOutput> outputs;

    bool takes(const QString& option) const;
    bool writes(ReportOutput output) const;
    // "report cost [--as-of DATE | --fiscal-year YYYY] ... (--pdf FILE | --csv FILE | --json) [--force]"
    QString usage() const;
};

const std::vector<Report>& reportTable();
// The entry named so, or null.
const Report* reportNamed(const QString& name);
// "cost, due or sheet"
QString reportNames();

// Every option of the report command, outputs and --force included, each once.
const std::vector<ReportOption>& reportOptions();
// The option that writes the output: --pdf, --csv, --xlsx, --json.
QString outputOption(ReportOutput output);
// "PDF", "CSV", "XLSX", "JSON"
QString outputFormat(ReportOutput output);
// Whether the option chooses how the report is written: an output or --force, taken
// apart from the report's own settings.
bool isOutputOption(const QString& option);
// "--by fund|program|org|employee"
QString optionUsage(const QString& option);

}  // namespace salary::reports
