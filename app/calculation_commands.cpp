#include "commands.h"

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

constexpr const char* kRecomputeUsage = "recompute [--db PATH] [--as-of YYYY-MM-DD] [--json]";
constexpr const char* kPayPeriodUsage = "pay-period BASE FIRST LAST";

int recompute(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    QString error;
    if (!o.positional.isEmpty() || !onlyKnownFlags(o, {QStringLiteral("--json")}, &error)) {
        if (!error.isEmpty())
            err << error << "\n";
        err << "Usage: salary " << kRecomputeUsage << "\n";
        return 2;
    }
    auto store = openStore(o, err);
    if (!store)
        return 1;
    // Recompute reports only once the results are stored: nothing is reported for a
    // run that stored nothing.
    const auto report = o.flags.contains(QStringLiteral("--json")) ? jsonReport(out) : tableReport(out);
    const QDate today = o.asOf.value_or(QDate::currentDate());
    bool begun = false;
    const auto begin = [&] {
        if (!std::exchange(begun, true))
            report->begin(today);
    };
    const model::WriteResult stored = Recompute(*store, today, [&](const calc::EmployeeCalc& e) {
        begin();
        report->add(e);
    });
    if (!stored.ok()) {
        err << stored.message << "\n";
        return 1;
    }
    begin();
    report->end();
    return 0;
}

std::optional<rules::Date> dayArgument(const QString& text, const char* what, const QDate& today, QTextStream& err) {
    if (const auto d = model::DateVal(text, today))
        return model::toYmd(*d);
    err << what << " \"" << text << "\" names no calendar day from " << model::kFirstTypedYear << " to "
        << model::kLastTypedYear << "; give it as month-day-year, such as 3-16-1998.\n";
    return std::nullopt;
}

int payPeriod(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    if (o.positional.size() != 3 || !o.flags.isEmpty()) {
        err << "Usage: salary " << kPayPeriodUsage << "\n";
        return 2;
    }
    bool ok = false;
    const double base = QLocale::c().toDouble(o.positional[0], &ok);
    if (!ok || !std::isfinite(base)) {
        err << "BASE \"" << o.positional[0] << "\" is no amount; give it as a plain number, such as 41740.00.\n";
        return 2;
    }
    // Within the range of typed amounts the answer stays finite for any two days.
    if (std::fabs(base) > model::kLargestTypedAmount) {
        err << model::outOfRange(QStringLiteral("BASE"), model::FieldType::Money, model::kLargestTypedAmount) << "\n";
        return 2;
    }
    const QDate today = o.asOf.value_or(QDate::currentDate());
    const auto first = dayArgument(o.positional[1], "FIRST", today, err);
    const auto last = dayArgument(o.positional[2], "LAST", today, err);
    if (!first || !last)
        return 2;
    out << QString::number(rules::RoundDecimal(rules::CalcPayPeriod(base, *first, *last), 2), 'f', 2) << "\n";
    return 0;
}

}  // namespace

std::vector<Command> calculationCommands() {
    return {
        {"recompute", kRecomputeUsage, "recompute the stored results of every employee", recompute, true},
        {"pay-period", kPayPeriodUsage, "the pay for the workdays from FIRST to LAST out of the yearly BASE",
         payPeriod, false, nullptr, false},
    };
}

}  // namespace salary::app
