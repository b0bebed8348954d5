#include "recompute.h"

#include "model/date_values.h"

namespace salary::app {

model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const calc::EmployeeCalc&)>& report) {
    const rules::Date day = model::toYmd(today);
    return store.applyResults(calc::fields(), [&](const model::EmployeeRows& rows) {
        const calc::EmployeeCalc e = calc::Calculate(rows, day);
        report(e);
        return calc::resultsOf(e);
    }, QStringLiteral("as of %1").arg(today.toString(Qt::ISODate)));
}

}  // namespace salary::app
