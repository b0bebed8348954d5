/*
 * Builds the results for writes that stored nothing, and words the message for a name that is
 * already taken.
 */
#include "write_results.h"

namespace salary::model {

WriteResult refusedWrite(const QString& message) { return {WriteOutcome::Refused, message, {}}; }

WriteResult failedWrite(const QString& engineError) {
    return refusedWrite(QStringLiteral("The store could not write the record; nothing was stored. %1").arg(engineError));
}

QString nameTakenMessage(const QString& existing, const QString& name) {
    if (existing == name)
        return QStringLiteral("An employee named %1 already exists.").arg(name);
    // Both names go in with one arg call, so a %1 inside a name is not itself filled in.
    return QStringLiteral("An employee named %1 already exists; %2 differs from it only in letter case or in "
                          "spaces around it, and is the same name.")
        .arg(existing, name);
}

}  // namespace salary::model
