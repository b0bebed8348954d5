#pragma once

#include "paradox_reader.h"
#include "paradox_table.h"
#include "sandbox.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace salary::exchange::paradox {

// Reads the table file in a child process, so that nothing the file holds can reach
// this one. The child reads a block at a time and sends the rows in pieces as it
// goes; each piece is checked in full before a value of it is used, and handed on
// as it comes: memory does not grow with the file. An empty string when every row
// came, else why not (takeRows returning false stops the read with stopped).
std::string streamTableFile(const std::string& path, const std::function<void(const TableLayout&)>& takeLayout,
                            const std::function<bool(const std::vector<Row>& rows)>& takeRows,
                            const std::string& stopped, const SandboxLimits& limits = {});

struct FileReadResult {
    std::optional<Table> table;
    std::string error;  // why there is no table
};

// The whole table, read the same way; its cells must fit kMaxCells.
FileReadResult readTableFile(const std::string& path, const SandboxLimits& limits = {});

}  // namespace salary::exchange::paradox
