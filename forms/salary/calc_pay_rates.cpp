/*
 * Makes the four rates of a history row follow its salary as the user types. The history table's
 * cellTyped signal brings the row and the value before the edit to OfferRatesFromSalary, which
 * works out the rates of both the old and the new salary. The old ones show which rates on screen
 * were offered and which were typed.
 */
#include "calculations.h"

#include "salary_form.h"

#include "calc/pay_rates.h"
#include "host/history_table.h"
#include "rules/money.h"

#include <array>

namespace salary::forms {
namespace {

// Same order as the array ratesOf returns; one index serves both.
constexpr std::array<const char*, 4> kRateFields{"PerHr", "PerDay", "PerWeek", "PerPeriod"};

std::array<std::int64_t, 4> ratesOf(const QVariant& salary) {
    const calc::PayRates r = calc::RatesFromSalary(rules::ToCents(salary.toDouble()));
    return {r.PerHr, r.PerDay, r.PerWeek, r.PerPeriod};
}

}  // namespace

void OfferRatesFromSalary(SalaryForm& form, int row, const QVariant& before) {
    host::RecordCursor& cursor = form.cursor();
    const QVariant salary = cursor.historyValue(row, QStringLiteral("Salary_History"));
    // Clearing the salary leaves the rates as they are.
    if (salary.isNull())
        return;
    const auto offered = ratesOf(salary);
    // With no salary before there is nothing to compare with, and only blank rates are filled.
    const auto offeredBefore = before.isNull() ? std::optional<std::array<std::int64_t, 4>>() : ratesOf(before);
    // Part of the salary's edit: undoing it takes the rates back too.
    cursor.beginStep(true);
    // Compared in whole cents: if the salary before was 47,271.00, a PerHr of 22.65 equals the
    // 2265 offered and is replaced, while 23.00 stays.
    for (std::size_t i = 0; i < kRateFields.size(); ++i) {
        const QString field = QString::fromLatin1(kRateFields[i]);
        const QVariant rate = cursor.historyValue(row, field);
        // A rate typed by hand stays: only a blank one, or the one offered for the
        // salary before, follows the salary.
        if (rate.isNull() || (offeredBefore && rules::ToCents(rate.toDouble()) == (*offeredBefore)[i]))
            cursor.setHistoryValue(row, field, rules::FromCents(offered[i]));
    }
    cursor.endStep();
}

void offerRatesWhenSalaryIsTyped(SalaryForm& form) {
    auto* history = form.objectAs<host::HistoryTable>(QStringLiteral("SALHIST"));
    if (!history)
        return;
    // The form is the connection's context object, so the connection ends with the form that the
    // lambda refers to.
    QObject::connect(history, &host::HistoryTable::cellTyped, &form,
                     [&form](int row, const QString& field, const QVariant& before) {
                         if (field == QLatin1String("Salary_History"))
                             OfferRatesFromSalary(form, row, before);
                     });
}

}  // namespace salary::forms
