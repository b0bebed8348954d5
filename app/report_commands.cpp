#include "commands.h"
#include "progress_line.h"
#include "report_command.h"

#include "reports/cost_report.h"
#include "reports/cost_report_output.h"
#include "reports/due_report.h"
#include "reports/employee_sheet.h"
#include "reports/report_table.h"

#include "model/export_files.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>

namespace salary::app {
namespace {

using reports::Report;

// Read from the command line as typed: the shared options (--db, --as-of) were read
// by the common parser, and their values would be taken for positional arguments.
bool readReportArgs(const QStringList& arguments, GivenOptions* given, QString* error) {
    // The program, then the command's name, then its arguments.
    return readOptions(arguments.mid(2), reportDeclaredOptions(), given, error);
}

int usage(QTextStream& err, const QString& why) {
    if (!why.isEmpty())
        err << why << "\n";
    const char* lead = "Usage: salary ";
    for (const Report& r : reports::reportTable()) {
        err << lead << r.usage() << "\n";
        lead = "       salary ";
    }
    return 2;
}

// What the report is given that it does not take: its argument, missing or extra, or
// an option of another report. Empty when it takes what it is given.
QString misfit(const Report& r, const GivenOptions& a) {
    if (r.argument.isEmpty() && a.positional.size() > 1)
        return QStringLiteral("%1 takes no NAME, not \"%2\".").arg(r.subject, a.positional[1]);
    if (!r.argument.isEmpty() && a.positional.size() < 2)
        return r.missing;
    if (!r.argument.isEmpty() && a.positional.size() > 2)
        return QStringLiteral("%1 takes one %2, not also \"%3\".").arg(r.subject, r.argument, a.positional[2]);
    for (const reports::ReportOption& o : reports::reportOptions()) {
        if (!reports::isOutputOption(o.name) && !r.takes(o.name) && (a.has(o.name) || a.shared.contains(o.name)))
            return QStringLiteral("%1 does not take %2.").arg(r.subject, o.name);
    }
    return {};
}

// Used for the pages alone: the JSON and CSV builders are given no locale. Without SALARY_LOCALE,
// Qt's default locale applies.
QLocale paperLocale() {
    const QString name = qEnvironmentVariable("SALARY_LOCALE");
    return name.isEmpty() ? QLocale() : QLocale(name);
}

// Where the report goes: exactly one of the outputs the report allows. A CSV file
// named - is standard output.
struct Output {
    reports::ReportOutput kind = reports::ReportOutput::Json;
    QString file;
    bool force = false;
};

std::optional<Output> outputOf(const Report& r, const GivenOptions& a, QString* why) {
    std::vector<Output> given;
    QStringList allowed;
    for (const reports::ReportOutput w : reports::kReportOutputs) {
        const QString option = reports::outputOption(w);
        if (r.writes(w))
            allowed << reports::optionUsage(option);
        if (!a.has(option))
            continue;
        if (!r.writes(w)) {
            *why = QStringLiteral("This report has no %1 form.").arg(reports::outputFormat(w));
            return std::nullopt;
        }
        given.push_back({w, a.value(option)});
    }
    if (given.size() != 1) {
        const QString last = allowed.takeLast();
        *why = QStringLiteral("Give exactly one of %1 and %2.").arg(allowed.join(QStringLiteral(", ")), last);
        return std::nullopt;
    }
    given.front().force = a.has(QStringLiteral("--force"));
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

int deliver(const model::Store& store, const Output& output, const ReportWriters& write,
            const ReportFileWriters& files, QTextStream& out, QTextStream& err) {
    // --force replaces a file, never the store itself.
    using enum reports::ReportOutput;
    const bool toFile =
        output.kind == Pdf || output.kind == Xlsx || (output.kind == Csv && output.file != QLatin1String("-"));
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
    case Json:
        if (write.json(toOut, &error))
            return 0;
        err << error << "\n";
        return 1;
    case Csv:
        if (output.file != QLatin1String("-"))
            return writeText(output, write.csv, err) ? 0 : 1;
        if (write.csv(toOut, &error))
            return 0;
        err << error << "\n";
        return 1;
    case Xlsx:
        if (write.xlsx(output.file, output.force, &error))
            return 0;
        err << error << "\n";
        return 1;
    case Pdf: {
        if (!files.pdf(write.pages(), output.file, paperLocale(), &error, output.force)) {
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
    int delivered(int status, const QString& what, const QDate& day, qint64 employees) {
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
std::optional<QDate> reportDay(const CommonOptions& o, const GivenOptions& a, QString* why) {
    if (!a.has(QStringLiteral("--fiscal-year")))
        return o.asOf.value_or(QDate::currentDate());
    if (a.shared.contains(QStringLiteral("--as-of"))) {
        *why = QStringLiteral("Give --as-of or --fiscal-year, not both.");
        return std::nullopt;
    }
    bool ok = false;
    const QString text = a.value(QStringLiteral("--fiscal-year"));
    const int year = text.toInt(&ok);
    if (!ok || text.size() != 4 || year < 1901 || year > 2099) {
        *why = QStringLiteral("--fiscal-year expects the year the fiscal year ends in, such as 1998, not \"%1\".")
                   .arg(text);
        return std::nullopt;
    }
    return QDate(year, 9, 30);
}

// A day option's value as YYYY-MM-DD; nothing when not given, *why set when unreadable.
std::optional<QDate> dayOption(const GivenOptions& a, const QString& option, QString* why) {
    if (!a.has(option))
        return std::nullopt;
    const QDate day = QDate::fromString(a.value(option), Qt::ISODate);
    if (!day.isValid())
        *why = QStringLiteral("%1 expects a date as YYYY-MM-DD, not \"%2\".").arg(option, a.value(option));
    return day;
}

// The cost report's days, depth, parts and branch as the options give them: the days
// reported end on the report's day (September 30 of its fiscal year with --projection,
// or --to) and start on October 1 of their fiscal year (or --from); the days after the
// program's today, or after --as-of, are projected.
std::optional<reports::CostRequest> costRequest(const CommonOptions& o, const GivenOptions& a, QString* why) {
    const QString by = a.has(QStringLiteral("--by")) ? a.value(QStringLiteral("--by")) : QStringLiteral("fund");
    const auto depth = reports::costDepthNamed(by);
    if (!depth) {
        *why = QStringLiteral("--by takes fund, program, org or employee, not \"%1\".").arg(by);
        return std::nullopt;
    }
    if (a.has(QStringLiteral("--fiscal-year")) && (a.has(QStringLiteral("--from")) || a.has(QStringLiteral("--to")))) {
        *why = QStringLiteral("Give --fiscal-year or --from and --to, not both.");
        return std::nullopt;
    }
    const auto day = reportDay(o, a, why);
    const auto from = dayOption(a, QStringLiteral("--from"), why);
    const auto to = dayOption(a, QStringLiteral("--to"), why);
    if (!day || !why->isEmpty())
        return std::nullopt;
    reports::CostRequest r = reports::CostRequest::yearTo(*day, *depth);
    r.through = std::min(*day, o.asOf.value_or(QDate::currentDate()));
    if (a.has(QStringLiteral("--projection")))
        r.last = reports::fiscalStopOf(*day);
    if (to)
        r.last = *to;
    r.first = from ? *from : reports::fiscalStartOf(r.last);
    *why = reports::costDaysFault(r.first, r.last);
    if (!why->isEmpty())
        return std::nullopt;
    r.byMonth = a.has(QStringLiteral("--by-month"));
    r.compare = a.has(QStringLiteral("--compare"));
    const auto code = [&a](const char* option) {
        return a.has(QLatin1String(option)) ? std::optional<QString>(a.value(QLatin1String(option))) : std::nullopt;
    };
    r.branch = {code("--fund"), code("--program"), code("--org")};
    return r;
}

int costReport(const CommonOptions& o, const ReportFileWriters& files, const Report& r, const GivenOptions& a, QTextStream& out, QTextStream& err) {
    QString why;
    auto request = costRequest(o, a, &why);
    const auto output = request ? outputOf(r, a, &why) : std::nullopt;
    if (!request || !output)
        return usage(err, why);

    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    if (request->last > request->through && !reports::projectStoredStepIncreases(*store, &*request, &why)) {
        err << "The pay schedule cannot be read: " << why << "\n";
        return 1;
    }
    reports::CostReport report;
    ReportProgress progress(o, err);
    const bool built = reports::buildCostReport(*store, *request, &report, &why, progress.reading());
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
                        return files.costXlsx(report, path, force, e);
                    }},
                   files, out, err),
                              r.done, report.asOf, report.employees);
}

int dueReport(const CommonOptions& o, const ReportFileWriters& files, const Report& r, const GivenOptions& a, QTextStream& out, QTextStream& err) {
    QString why;
    const auto output = outputOf(r, a, &why);
    if (!output)
        return usage(err, why);
    int within = 90;
    if (a.has(QStringLiteral("--within"))) {
        const QString text = a.value(QStringLiteral("--within"));
        bool ok = false;
        within = text.toInt(&ok);
        if (!ok || within < 0 || within > reports::kLongestDueWindow)
            return usage(err, QStringLiteral("--within takes a number of days from 0 to %1, not \"%2\".")
                                  .arg(reports::kLongestDueWindow)
                                  .arg(text));
    }
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    reports::PriceIncrease price;
    if (!reports::priceByStoredSchedule(*store, &price, &why)) {
        err << "The pay schedule cannot be read: " << why << "\n";
        return 1;
    }
    reports::DueReport report;
    ReportProgress progress(o, err);
    const QDate day = o.asOf.value_or(QDate::currentDate());
    const bool built = reports::buildDueReport(*store, day, within, &report, &why, progress.reading(), price);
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
                        return files.dueXlsx(report, path, force, e);
                    }},
                   files, out, err),
                              r.done, day, report.employees);
}

int employeeSheet(const CommonOptions& o, const ReportFileWriters& files, const Report& r, const GivenOptions& a,
                  QTextStream& out, QTextStream& err) {
    QString why;
    const auto output = outputOf(r, a, &why);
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
                   files, out, err),
                              r.done, day, 1);
}

}  // namespace

int runReport(const ReportFileWriters& files, const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions a;
    QString error;
    if (!readReportArgs(QCoreApplication::arguments(), &a, &error))
        return usage(err, error);
    if (a.positional.isEmpty())
        return usage(err, QStringLiteral("Name the report: %1.").arg(reports::reportNames()));
    const Report* r = reports::reportNamed(a.positional.first());
    if (!r)
        return usage(err, QStringLiteral("There is no report \"%1\".").arg(a.positional.first()));
    if (const QString why = misfit(*r, a); !why.isEmpty())
        return usage(err, why);
    switch (r->kind) {
    case reports::ReportKind::Cost: return costReport(o, files, *r, a, out, err);
    case reports::ReportKind::Due: return dueReport(o, files, *r, a, out, err);
    case reports::ReportKind::Sheet: return employeeSheet(o, files, *r, a, out, err);
    }
    return 1;
}

}  // namespace salary::app
