#include "parts.h"
#include "progress_line.h"
#include "report_usage.h"

#include "reports/cost_report.h"
#include "reports/cost_report_output.h"
#include "reports/cost_report_xlsx.h"
#include "reports/due_report.h"
#include "reports/due_report_xlsx.h"
#include "reports/employee_sheet.h"
#include "reports/page_document.h"

#include "model/export_files.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocale>

#include <map>

namespace salary::app {
namespace {

// The report's own options, read from the command line as typed: the shared options
// (--db, --as-of) are read by the common parser and only skipped here.
struct ReportArgs {
    QStringList positional;
    std::map<QString, QString> values;  // --fiscal-year, --by, --pdf, --csv, --xlsx, --within
    bool json = false;
    bool force = false;  // replace a file already at the output's name
    bool asOfGiven = false;
    QString error;
};

ReportArgs reportArgs() {
    static const QStringList valued = {"--fiscal-year", "--by", "--pdf", "--csv", "--xlsx", "--within"};
    static const QStringList shared = {"--db", "--as-of"};
    ReportArgs r;
    // The program, then the command's name, then its arguments.
    const QStringList args = QCoreApplication::arguments().mid(2);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (valued.contains(a) || shared.contains(a)) {
            if (i + 1 >= args.size()) {
                r.error = QStringLiteral("%1 needs a value.").arg(a);
                return r;
            }
            if (a == QLatin1String("--as-of"))
                r.asOfGiven = true;
            if (valued.contains(a)) {
                if (r.values.count(a)) {
                    r.error = QStringLiteral("%1 is given twice.").arg(a);
                    return r;
                }
                r.values[a] = args[i + 1];
            }
            ++i;
        } else if (a == QLatin1String("--json")) {
            r.json = true;
        } else if (a == QLatin1String("--force")) {
            r.force = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("--quiet") ||
                   a == QLatin1String("-q") || a == QLatin1String("--verbose") || a == QLatin1String("-v")) {
        } else if (a.startsWith(QLatin1String("--"))) {
            r.error = QStringLiteral("Unknown option %1.").arg(a);
            return r;
        } else {
            r.positional << a;
        }
    }
    return r;
}

int usage(QTextStream& err, const QString& why) {
    if (!why.isEmpty())
        err << why << "\n";
    const char* lead = "Usage: salary ";
    for (const char* form : kReportUsages) {
        err << lead << form << "\n";
        lead = "       salary ";
    }
    return 2;
}

QLocale paperLocale() {
    const QString name = qEnvironmentVariable("SALARY_LOCALE");
    return name.isEmpty() ? QLocale() : QLocale(name);
}

// Where the report goes: exactly one of the outputs the report allows. A CSV file
// named - is standard output.
struct Output {
    enum Kind { Pdf, Csv, Xlsx, Json } kind = Json;
    QString file;
    bool force = false;
};

std::optional<Output> outputOf(const ReportArgs& a, bool csvAllowed, QString* why) {
    std::vector<Output> given;
    if (a.values.count("--pdf"))
        given.push_back({Output::Pdf, a.values.at("--pdf")});
    if (a.values.count("--csv")) {
        if (!csvAllowed) {
            *why = QStringLiteral("This report has no CSV form.");
            return std::nullopt;
        }
        given.push_back({Output::Csv, a.values.at("--csv")});
    }
    // A spreadsheet holds what the CSV holds.
    if (a.values.count("--xlsx")) {
        if (!csvAllowed) {
            *why = QStringLiteral("This report has no spreadsheet form.");
            return std::nullopt;
        }
        given.push_back({Output::Xlsx, a.values.at("--xlsx")});
    }
    if (a.json)
        given.push_back({Output::Json, {}});
    if (given.size() != 1) {
        *why = QStringLiteral("Give exactly one of %1.").arg(csvAllowed ? "--pdf FILE, --csv FILE, --xlsx FILE and --json"
                                                                          : "--pdf FILE and --json");
        return std::nullopt;
    }
    given.front().force = a.force;
    return given.front();
}

// What a report writes as JSON and as CSV, a piece at a time into the sink given; false
// with *error set when it cannot read what it writes, or with *error empty when the
// sink refuses. And its pages.
struct ReportWriters {
    using Text = std::function<bool(const reports::TextSink&, QString* error)>;
    Text json, csv;
    std::function<reports::PageDocument()> pages;
    std::function<bool(const QString& path, bool force, QString* error)> xlsx = {};
};

// Writes the text into the file whole, or leaves what was there. A report without
// personal values is readable as the umask lets.
bool writeText(const Output& output, const ReportWriters::Text& text, QTextStream& err) {
    model::ExportFiles files;
    QString error;
    if (!files.beginFile(output.file, output.force, model::FileReaders::Umask, &error)) {
        err << error << "\n";
        return false;
    }
    // A failure to write is kept for commit(), which then refuses with it.
    if ((!text([&files](QByteArrayView utf8) { return files.write(0, utf8); }, &error) && !error.isEmpty()) ||
        !files.commit(&error)) {
        err << error << "\n";
        return false;
    }
    return true;
}

int deliver(const model::Store& store, const Output& output, const ReportWriters& write, QTextStream& out,
            QTextStream& err) {
    // --force replaces a file, never the store itself.
    const bool toFile = output.kind == Output::Pdf || output.kind == Output::Xlsx ||
                        (output.kind == Output::Csv && output.file != QLatin1String("-"));
    if (toFile && store.isOwnFile(output.file)) {
        err << output.file << " is the store's own file: it is not replaced.\n";
        return 1;
    }
    const reports::TextSink toOut = [&out](QByteArrayView utf8) {
        out << QString::fromUtf8(utf8);
        return true;
    };
    QString error;
    switch (output.kind) {
    case Output::Json:
        if (write.json(toOut, &error))
            return 0;
        err << error << "\n";
        return 1;
    case Output::Csv:
        if (output.file != QLatin1String("-"))
            return writeText(output, write.csv, err) ? 0 : 1;
        if (write.csv(toOut, &error))
            return 0;
        err << error << "\n";
        return 1;
    case Output::Xlsx:
        if (write.xlsx(output.file, output.force, &error))
            return 0;
        err << error << "\n";
        return 1;
    case Output::Pdf: {
        if (!reports::writePdf(write.pages(), output.file, paperLocale(), &error, output.force)) {
            err << error << "\n";
            return 1;
        }
        return 0;
    }
    }
    return 1;
}

// A report's progress while it reads the employees, on a terminal only, and one line
// of what it did once it is delivered.
class ReportProgress {
public:
    ReportProgress(const CommonOptions& o, QTextStream& err)
        : quiet_(o.quiet), err_(err), line_(err, o.quiet, QStringLiteral("employees")) {}

    reports::Progress reading() {
        return [this](qint64 done, qint64 of) {
            line_.show(done, of > 0 ? static_cast<double>(done) / static_cast<double>(of) : 1.0);
            return true;
        };
    }
    // Before the report says anything or writes its output.
    void read() { line_.clear(); }
    int delivered(int status, const char* what, const QDate& day, qint64 employees) {
        line_.clear();
        if (status == 0 && !quiet_)
            err_ << what << " as of " << day.toString(Qt::ISODate) << ": " << employees
                 << (employees == 1 ? " employee" : " employees") << " read, in " << line_.elapsedText() << ".\n";
        return status;
    }

private:
    bool quiet_;
    QTextStream& err_;
    ProgressLine line_;
};

// The day the report is made for: --fiscal-year YYYY is September 30 of YYYY, else
// --as-of (or SALARY_AS_OF), else today.
std::optional<QDate> reportDay(const CommonOptions& o, const ReportArgs& a, QString* why) {
    if (!a.values.count("--fiscal-year"))
        return o.asOf.value_or(QDate::currentDate());
    if (a.asOfGiven) {
        *why = QStringLiteral("Give --as-of or --fiscal-year, not both.");
        return std::nullopt;
    }
    bool ok = false;
    const QString& text = a.values.at("--fiscal-year");
    const int year = text.toInt(&ok);
    if (!ok || text.size() != 4 || year < 1901 || year > 2099) {
        *why = QStringLiteral("--fiscal-year expects the year the fiscal year ends in, such as 1998, not \"%1\".")
                   .arg(text);
        return std::nullopt;
    }
    return QDate(year, 9, 30);
}

int costReport(const CommonOptions& o, const ReportArgs& a, QTextStream& out, QTextStream& err) {
    QString why;
    if (a.positional.size() > 1)
        return usage(err, QStringLiteral("The cost report takes no NAME, not \"%1\".").arg(a.positional[1]));
    if (a.values.count("--within"))
        return usage(err, QStringLiteral("The cost report does not take --within."));
    const auto day = reportDay(o, a, &why);
    const auto output = outputOf(a, true, &why);
    if (!day || !output)
        return usage(err, why);
    const QString by = a.values.count("--by") ? a.values.at("--by") : QStringLiteral("fund");
    const auto depth = reports::costDepthNamed(by);
    if (!depth)
        return usage(err, QStringLiteral("--by takes fund, program, org or employee, not \"%1\".").arg(by));

    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    reports::CostReport report;
    ReportProgress progress(o, err);
    const bool built = reports::buildCostReport(*store, *day, *depth, &report, &why, progress.reading());
    progress.read();
    if (!built) {
        err << why << "\n";
        return 1;
    }
    const QLocale locale = paperLocale();
    using Sink = reports::TextSink;
    return progress.delivered(deliver(*store, *output,
                   {[&](const Sink& sink, QString* e) { return reports::writeCostJson(report, sink, e); },
                    [&](const Sink& sink, QString* e) { return reports::writeCostCsv(report, sink, e); },
                    [&] { return reports::costPages(report, locale, QDate::currentDate()); },
                    [&](const QString& path, bool force, QString* e) {
                        return reports::writeCostXlsx(report, path, force, e);
                    }},
                   out, err),
                              "Cost report", *day, report.employees);
}

int dueReport(const CommonOptions& o, const ReportArgs& a, QTextStream& out, QTextStream& err) {
    QString why;
    if (a.positional.size() > 1)
        return usage(err, QStringLiteral("The due report takes no NAME, not \"%1\".").arg(a.positional[1]));
    for (const char* option : {"--by", "--fiscal-year"})
        if (a.values.count(option))
            return usage(err, QStringLiteral("The due report does not take %1.").arg(QLatin1String(option)));
    const auto output = outputOf(a, true, &why);
    if (!output)
        return usage(err, why);
    int within = 90;
    if (a.values.count("--within")) {
        bool ok = false;
        within = a.values.at("--within").toInt(&ok);
        if (!ok || within < 0 || within > reports::kLongestDueWindow)
            return usage(err, QStringLiteral("--within takes a number of days from 0 to %1, not \"%2\".")
                                  .arg(reports::kLongestDueWindow)
                                  .arg(a.values.at("--within")));
    }
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    reports::DueReport report;
    ReportProgress progress(o, err);
    const QDate day = o.asOf.value_or(QDate::currentDate());
    const bool built = reports::buildDueReport(*store, day, within, &report, &why, progress.reading());
    progress.read();
    if (!built) {
        err << why << "\n";
        return 1;
    }
    const QLocale locale = paperLocale();
    using Sink = reports::TextSink;
    return progress.delivered(deliver(*store, *output,
                   {[&](const Sink& sink, QString* e) { return reports::writeDueJson(report, sink, e); },
                    [&](const Sink& sink, QString* e) { return reports::writeDueCsv(report, sink, e); },
                    [&] { return reports::duePages(report, locale, QDate::currentDate()); },
                    [&](const QString& path, bool force, QString* e) {
                        return reports::writeDueXlsx(report, path, force, e);
                    }},
                   out, err),
                              "Due report", day, report.employees);
}

int employeeSheet(const CommonOptions& o, const ReportArgs& a, QTextStream& out, QTextStream& err) {
    QString why;
    if (a.positional.size() < 2)
        return usage(err, QStringLiteral("The sheet needs the employee's NAME."));
    if (a.positional.size() > 2)
        return usage(err, QStringLiteral("The sheet takes one NAME, not also \"%1\".").arg(a.positional[2]));
    for (const char* option : {"--by", "--fiscal-year", "--within"})
        if (a.values.count(option))
            return usage(err, QStringLiteral("The sheet does not take %1.").arg(QLatin1String(option)));
    const auto output = outputOf(a, false, &why);
    if (!output)
        return usage(err, why);
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    reports::EmployeeSheet sheet;
    ReportProgress progress(o, err);  // one employee: its summary only
    const QDate day = o.asOf.value_or(QDate::currentDate());
    if (!reports::buildEmployeeSheet(*store, a.positional[1], day, &sheet, &why)) {
        err << why << "\n";
        return 1;
    }
    const QLocale locale = paperLocale();
    return progress.delivered(deliver(*store, *output,
                   {[&](const reports::TextSink& sink, QString* e) {
                        e->clear();
                        return sink(QJsonDocument(reports::sheetJson(sheet)).toJson(QJsonDocument::Indented));
                    },
                    {},  // the sheet has no CSV form
                    [&] { return reports::sheetPages(sheet, locale, QDate::currentDate()); }},
                   out, err),
                              "Employee sheet", day, 1);
}

int report(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    const ReportArgs a = reportArgs();
    if (!a.error.isEmpty() || a.positional.isEmpty())
        return usage(err, a.positional.isEmpty() && a.error.isEmpty() ? QStringLiteral("Name the report: cost, due or sheet.")
                                                                       : a.error);
    const QString& kind = a.positional.first();
    if (kind == QLatin1String("cost"))
        return costReport(o, a, out, err);
    if (kind == QLatin1String("due"))
        return dueReport(o, a, out, err);
    if (kind == QLatin1String("sheet"))
        return employeeSheet(o, a, out, err);
    return usage(err, QStringLiteral("There is no report \"%1\".").arg(kind));
}

}  // namespace
}  // namespace salary::app

// The report part's entry.
int salary_run_command(int& argc, char** argv, const char*, const salary::app::CommonOptions& options,
                       QTextStream& out, QTextStream& err) {
    // Pages need fonts, which come with a GUI application; the command shows no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return salary::app::report(options, out, err);
}
