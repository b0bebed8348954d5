#pragma once

#include "rules/calendar.h"

#include <QString>

#include <optional>

namespace salary::host {
class Form;
}

namespace salary::forms {

// Field values of the record shown, as the rules take them: blank is empty.
std::optional<rules::Date> dateField(const host::Form& form, const QString& name);
std::optional<double> numberField(const host::Form& form, const QString& name);

// Today as the host reports it.
rules::Date today();

}  // namespace salary::forms
