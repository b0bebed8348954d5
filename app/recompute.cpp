/*
 * Computes employees through callbacks handed to the store and, when a report is asked for, notes
 * each outcome in a KeptResults. Only after the store has taken the results are those notes
 * replayed to the report, with stored rows read back through EmployeePages. Without a report,
 * nothing is kept or read back.
 */
#include "recompute.h"

#include "kept_results.h"

#include "model/date_values.h"
#include "model/employee_pages.h"

namespace salary::app {

model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const calc::EmployeeCalc&)>& report,
                             const std::function<void(const RecomputeCounts&)>& counted) {
    // Without a report nothing is kept to give back.
    KeptResults kept;
    // Opened before applyResults, so a failure here refuses while the store is still unchanged.
    if (QString error; report && !kept.open(&error))
        return {model::WriteOutcome::Refused, QStringLiteral("Cannot keep the report: %1").arg(error), {}};
    RecomputeCounts counts;
    // The member pointer picks the counter, and counted sees the totals after the increment: 2
    // computed and 1 unchanged make read() 3.
    const auto count = [&](qint64 RecomputeCounts::*which) {
        ++(counts.*which);
        if (counted)
            counted(counts);
    };
    const rules::Date day = model::toYmd(today);
    const model::WriteResult stored = store.applyResults(
        calc::fields(),
        [&](const model::EmployeeRows& rows) {
            const calc::EmployeeCalc e = calc::Calculate(rows, day);
            if (report)
                kept.computed(e);
            count(&RecomputeCounts::computed);
            return calc::resultsOf(e);
        },
        QStringLiteral("as of %1").arg(today.toString(Qt::ISODate)),
        [&](const QString& name) {
            if (report)
                kept.withdraw(name);
        },
        // The results follow from the inputs and the day alone.
        {today.toString(Qt::ISODate), [&](const model::EmployeeRows& rows) {
             if (report)
                 kept.current(rows.name);
             count(&RecomputeCounts::unchanged);
         }});
    if (!report)
        return stored;
    // The current employees' results, as stored, read back for the report.
    model::EmployeePages current(store, calc::storedFields(), 0);
    QString readError;
    const KeptResults::ReadStored readStored{
        [&](const QString& first, const QString& last) { return current.openRange(first, last, &readError); },
        [&](const QString& name) {
            std::optional<model::EmployeeRows> rows;
            return current.find(name, &rows) ? std::optional(calc::StoredCalc(*rows)) : std::nullopt;
        }};
    // When storing failed, the replay is skipped and the store's own result is returned below. A
    // Refused from here differs from the one above: the results are already stored, and an empty
    // readError means that writing the report failed rather than reading back.
    if (stored.ok() && (!kept.replay(report, readStored) || !current.endRange(&readError)))
        return {model::WriteOutcome::Refused,
                readError.isEmpty() ? QStringLiteral("The results were stored, but the report could not be written.")
                                    : QStringLiteral("The results were stored, but could not be read back for the report: %1")
                                          .arg(readError),
                {}};
    return stored;
}

}  // namespace salary::app
