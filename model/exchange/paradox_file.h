#pragma once

#include "paradox_table.h"
#include "sandbox.h"

#include <optional>
#include <string>

namespace salary::exchange::paradox {

// Opens, loads and reads the table file in this process. Throws ReadError.
Table loadTableFile(const std::string& path);

struct FileReadResult {
    std::optional<Table> table;
    std::string error;  // why there is no table
};

// Reads the table file in a child process under the limits, so that nothing the file
// holds can reach this one; the child's result is checked in full before it is used.
FileReadResult readTableFile(const std::string& path, const SandboxLimits& limits = {});

}  // namespace salary::exchange::paradox
