/*
 * Hands sealing to the engine, which decides how; the layout number is ignored.
 */
#include "seal_batch_steps.h"

#include "engine.h"

namespace salary::model {

bool sealInBatches(QSqlQuery& q, const Engine& engine, int, QString* error) { return engine.sealInBatches(q, error); }

}  // namespace salary::model
