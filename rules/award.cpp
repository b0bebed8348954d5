/*
 * Takes the new award minus the old in whole cents, so that floating-point noise cannot pass for a
 * change: 100.00 raised to 150.25 moves 5000.00 to 5050.25.
 */
#include "rules/award.h"

#include "rules/money.h"
#include "rules/paid_days.h"

namespace salary::rules {

std::optional<double> AdjustTotalPayForAward(const AwardEdit& edit)
{
    if (!edit.Date_History || !PaidDaysOf(edit.DOS, edit.Today).Contains(*edit.Date_History))
        return std::nullopt;
    const std::int64_t change = AddCents(ToCents(edit.Award_Amount.value_or(0)), -ToCents(edit.OldAmount.value_or(0)));
    if (change == 0)
        return std::nullopt;
    return FromCents(AddCents(ToCents(edit.TotalPay.value_or(0)), change));
}

} // namespace salary::rules
