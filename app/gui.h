#pragma once

#include "options.h"

namespace salary::app {

// Opens the entry form SALARY on the store and runs until it closes. With demo, the
// store is the demo store, filled when it is first created.
int runForms(int& argc, char** argv, const CommonOptions& options, bool demo);

}  // namespace salary::app
