/*
 * Builds the result of a write that stored nothing: both functions give Refused, an engine failure
 * with its words appended.
 */
#include "write_results.h"

namespace salary::model {

WriteResult refusedWrite(const QString& message) { return {WriteOutcome::Refused, message, {}}; }

WriteResult failedWrite(const QString& engineError) {
    return refusedWrite(QStringLiteral("The store could not write the record; nothing was stored. %1").arg(engineError));
}

}  // namespace salary::model
