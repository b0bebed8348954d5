#pragma once

#include <QSqlQuery>
#include <QString>

namespace salary::model {

class Engine;

// PostgreSQL: salary_seal_change_log() seals at most kPgSealBatch entries a call, in
// ENTRY_ID order, the chain worked out in a loop and written by one UPDATE, and
// returns how many it sealed; where the chain ends is kept beside the log, so that a
// call does not look for it among the unsealed entries. SQLite seals in the program.
inline constexpr int kPgSealBatch = 10'000;
bool sealInBatches(QSqlQuery& q, const Engine& engine, int layout, QString* error);

}  // namespace salary::model
