#pragma once

#include "engine.h"
#include "engines.h"

namespace salary::model {

// For the functions that still take a dialect, until each takes the engine.
inline SqlDialect dialectOf(const Engine& engine) {
    return &engine == &engineFor(SqlDialect::Sqlite) ? SqlDialect::Sqlite : SqlDialect::Postgres;
}

}  // namespace salary::model
