#include "calc_inputs.h"

#include "host/form.h"
#include "host/services.h"
#include "model/date_values.h"

namespace salary::forms {

std::optional<rules::Date> dateField(const host::Form& form, const QString& name) {
    return model::dayOf(form.value(name));
}

std::optional<double> numberField(const host::Form& form, const QString& name) {
    return model::numberOf(form.value(name));
}

rules::Date today() { return model::toYmd(host::services().Today()); }

}  // namespace salary::forms
