#pragma once

#include "options.h"

#include <string_view>

namespace salary::app {

// The form of import-paradox, export-paradox, import-csv or export-csv: shown by
// --help, read by the exchange part.
const CommandForm& exchangeForm(std::string_view name);

}  // namespace salary::app
