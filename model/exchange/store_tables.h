#pragma once

#include "model/store.h"

#include <functional>

namespace salary::exchange {

// Visits every row of one table in the order the program shows them: employees and
// personal rows by NAME, history rows by NAME and then as historyOf() gives them.
// Stops early when visit returns false. Returns false, with *error, when the store
// cannot be read.
bool forEachStoredRow(const model::Store& store, model::TableId table,
                      const std::function<bool(const model::Record&)>& visit, QString* error);

}  // namespace salary::exchange
