#pragma once

#include "write_outcome.h"

#include <QString>

namespace salary::model {

WriteResult refusedWrite(const QString& message);
// The engine failed: the user sees its words, and that nothing was stored.
WriteResult failedWrite(const QString& engineError);
// Why an employee cannot be named name: existing has that name, in the same spelling
// or in another letter case or spacing.
QString nameTakenMessage(const QString& existing, const QString& name);

}  // namespace salary::model
