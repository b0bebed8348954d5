/*
 * Computes the pay for a period from three typed fields and puts it into Answer. CalcPayPeriod
 * first rejects blank fields, then turns each day into a calendar date through dayIn, and calls
 * the rule only when both succeed.
 */
#include "calculations.h"

#include "salary_form.h"

#include "host/services.h"
#include "host/values.h"
#include "rules/pay_period.h"

namespace salary::forms {
namespace {

struct DayField {
    const char* name;
    const char* caption;
};

constexpr const char* kBasePay = "Base_Pay_Calc";
constexpr DayField kFirstDay{"Start_Day_Calc", "Day to Begin"};
constexpr DayField kLastDay{"Stop_Day_Calc", "Day to End"};

// The day a day field holds; a text is taken as month-day-year. Tells the user, naming
// the field, when it names no calendar day.
std::optional<rules::Date> dayIn(const SalaryForm& form, const DayField& field) {
    const QVariant v = form.value(field.name);
    // A date value is used as it is; anything else is parsed from its text. The result can be
    // empty or hold an invalid date, so both are tested below.
    const std::optional<QDate> day =
        v.typeId() == QMetaType::QDate ? std::optional<QDate>(v.toDate()) : host::DateVal(v.toString());
    if (day && day->isValid())
        return host::toYmd(*day);
    host::services().MsgInfo(QStringLiteral("Value not accepted"),
                             QStringLiteral("%1 names no calendar day.").arg(QLatin1String(field.caption)));
    return std::nullopt;
}

}  // namespace

void CalcPayPeriod(SalaryForm& form) {
    if (form.isBlank(kBasePay) || form.isBlank(kFirstDay.name) || form.isBlank(kLastDay.name)) {
        host::services().MsgInfo(QStringLiteral("Not Ready"),
                                 QStringLiteral("You need to complete all fields in order to preform the calculation."));
        return;
    }
    const auto first = dayIn(form, kFirstDay);
    if (!first)
        return;
    // Read only once the first day is good, so two bad days bring one message.
    const auto last = dayIn(form, kLastDay);
    if (!last)
        return;
    form.setValue("Answer", rules::CalcPayPeriod(form.value(kBasePay).toDouble(), *first, *last));
}

}  // namespace salary::forms
