#pragma once

#include "model/change_log.h"

#include <QTextStream>

#include <vector>

namespace salary::app {

// Who made a change: the operating-system user, and on PostgreSQL the role that
// logged in ("clerk (payroll)"); the role alone for a writer that did not say.
QString whoOf(const model::ChangeEntry& e);

// What changed, as one line of text: "PerDay: 171.38 -> 172.38", "insert {...}".
QString whatOf(const model::ChangeEntry& e);

void writeTable(const std::vector<model::ChangeEntry>& entries, QTextStream& out);
void writeJson(const std::vector<model::ChangeEntry>& entries, QTextStream& out);
// Every column and the seal, with a header record.
void writeCsv(const std::vector<model::ChangeEntry>& entries, QTextStream& out);

}  // namespace salary::app
