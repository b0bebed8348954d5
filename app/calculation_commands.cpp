/*
 * Recomputes the stored results of all employees, and separately works out the pay for a span of
 * workdays without any store. The recompute run drives three things through callbacks: the counts,
 * the progress line and, when asked for, a report of each employee. Progress and report may share
 * a terminal, so the progress line is cleared before the report writes.
 */
#include "commands.h"

#include "progress_line.h"
#include "recompute.h"
#include "recompute_report.h"

#include "model/date_values.h"
#include "model/schema.h"
#include "rules/money.h"
#include "rules/pay_period.h"

#include <QLocale>

#include <cmath>
#include <utility>

namespace salary::app {
namespace {

const CommandForm kRecompute{
    .name = "recompute",
    .options = {{"--list", {}, "write the stored results as a table: a line per employee, an indented line per history row",
                 "output"},
                {"--json", {}, "write the stored results as one JSON document", "output"}},
    .asOf = true};
// Store::None makes declaredCommand set usesStore to false, so the calculation runs where no store
// exists.
const CommandForm kPayPeriod{
    .name = "pay-period", .arguments = {"BASE", "FIRST", "LAST"}, .store = CommandForm::Store::None};

// Standard output gets the results only when asked for them; standard error, the
// progress on a terminal and one line of what was done.
int recompute(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    if (!kRecompute.read(o, &given, err))
        return 2;
    const bool json = given.has(QStringLiteral("--json"));
    const bool list = given.has(QStringLiteral("--list"));
    auto store = openStore(o, err, StoreUse::Write);
    if (!store)
        return 1;
    const qint64 employees = store->employeeCount();
    ProgressLine progress(err, o.quiet, QStringLiteral("employees"));
    // Recompute reports only once the results are stored: nothing is reported for a
    // run that stored nothing.
    const auto report = json ? jsonReport(out) : list ? tableReport(out) : nullptr;
    const QDate today = o.asOf.value_or(QDate::currentDate());
    bool begun = false;
    // Runs before each employee reported and once more at the end. The exchange sets begun on the
    // first call, so the report is opened a single time however often this is called.
    const auto begin = [&] {
        progress.clear();
        if (report && !std::exchange(begun, true))
            report->begin(today);
    };
    RecomputeCounts counts;
    // Stays empty when no report is wanted, so Recompute is handed no function to call for the
    // employees.
    std::function<void(const calc::EmployeeCalc&)> each;
    if (report)
        each = [&](const calc::EmployeeCalc& e) {
            begin();
            report->add(e);
        };
    const model::WriteResult stored = Recompute(*store, today, each, [&](const RecomputeCounts& c) {
        // The counts are copied on every call, so after the run they hold the last state told,
        // which the closing line prints.
        counts = c;
        // A store without employees counts as fully done, which also avoids dividing by zero.
        progress.show(c.read(), employees > 0 ? static_cast<double>(c.read()) / static_cast<double>(employees) : 1.0);
    });
    progress.clear();
    if (!stored.ok()) {
        err << stored.message << "\n";
        return 1;
    }
    // With no employees the callback never ran, so the report is opened here; otherwise end()
    // would close a report that was never begun.
    begin();
    if (report)
        report->end();
    if (!o.quiet)
        err << "Recomputed as of " << today.toString(Qt::ISODate) << ": " << counts.read() << " employees read, "
            << counts.computed << " computed, " << counts.unchanged << " stored unchanged, in "
            << progress.elapsedText() << ".\n";
    return 0;
}

// Writes its own message when the text is no day, so the caller only needs to test for an empty
// result.
std::optional<rules::Date> dayArgument(const QString& text, const char* what, const QDate& today, QTextStream& err) {
    if (const auto d = model::DateVal(text, today))
        return model::toYmd(*d);
    err << what << " \"" << text << "\" names no calendar day from " << model::kFirstTypedYear << " to "
        << model::kLastTypedYear << "; give it as month-day-year, such as 3-16-1998.\n";
    return std::nullopt;
}

int payPeriod(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    if (!kPayPeriod.read(o, &given, err))
        return 2;
    const QStringList& p = given.positional;
    bool ok = false;
    const double base = QLocale::c().toDouble(p[0], &ok);
    if (!ok || !std::isfinite(base)) {
        err << "BASE \"" << p[0] << "\" is no amount; give it as a plain number, such as 41740.00.\n";
        return 2;
    }
    // Within the range of typed amounts the answer stays finite for any two days.
    if (std::fabs(base) > model::kLargestTypedAmount) {
        err << model::outOfRange(QStringLiteral("BASE"), model::FieldType::Money, model::kLargestTypedAmount) << "\n";
        return 2;
    }
    const QDate today = o.asOf.value_or(QDate::currentDate());
    const auto first = dayArgument(p[1], "FIRST", today, err);
    const auto last = dayArgument(p[2], "LAST", today, err);
    // Both days are read before this test, so two wrong days are both reported in one run.
    if (!first || !last)
        return 2;
    // The result is rounded to cents first and then printed with exactly two decimals, so 160.5
    // comes out as 160.50.
    out << QString::number(rules::RoundDecimal(rules::CalcPayPeriod(base, *first, *last), 2), 'f', 2) << "\n";
    return 0;
}

}  // namespace

std::vector<Command> calculationCommands() {
    return {
        declaredCommand(kRecompute, "recompute the stored results of every employee", recompute),
        declaredCommand(kPayPeriod, "the pay for the workdays from FIRST to LAST out of the yearly BASE", payPeriod),
    };
}

}  // namespace salary::app
