#include "recompute.h"

#include "kept_results.h"

#include "model/date_values.h"

namespace salary::app {

model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const calc::EmployeeCalc&)>& report) {
    KeptResults kept;
    if (QString error; !kept.open(&error))
        return {model::WriteOutcome::Refused, QStringLiteral("Cannot keep the report: %1").arg(error), {}};
    const rules::Date day = model::toYmd(today);
    const model::WriteResult stored = store.applyResults(
        calc::fields(),
        [&](const model::EmployeeRows& rows) {
            const calc::EmployeeCalc e = calc::Calculate(rows, day);
            kept.computed(e);
            return calc::resultsOf(e);
        },
        QStringLiteral("as of %1").arg(today.toString(Qt::ISODate)), [&kept](const QString& name) { kept.withdraw(name); },
        // The results follow from the inputs and the day alone.
        {today.toString(Qt::ISODate), [&kept](const model::EmployeeRows& rows) { kept.computed(calc::StoredCalc(rows)); }});
    if (stored.ok() && !kept.replay(report))
        return {model::WriteOutcome::Refused, QStringLiteral("The results were stored, but the report could not be written."),
                {}};
    return stored;
}

}  // namespace salary::app
