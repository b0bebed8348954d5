#pragma once

#include "store.h"

#include <QString>

namespace salary::model {

// Adds twenty made-up employees with personal data and several years of salary
// history, the same every time, for trying the program out. Among them: one without
// personal data, one without history, and one who leaves during the fiscal year
// October 2026 to September 2027. Names, SSNs (000-00-....) and addresses are invented.
bool fillDemoStore(Store& store, QString* error);

}  // namespace salary::model
