#pragma once

#include "engine.h"
#include "sql_dialect.h"

#include <QString>

namespace salary::model {

// The engine's module, loaded once from beside this library (never from a path the
// environment or the working folder gives) and kept to the program's end. Null with
// *error set when it cannot be loaded.
const Engine* loadEngine(SqlDialect dialect, QString* error);
// The same for an engine already loaded or certain to load.
const Engine& engineFor(SqlDialect dialect);
// For the transition: the enum of an engine, for a function not yet given the engine.
SqlDialect dialectOf(const Engine& engine);

}  // namespace salary::model
