#pragma once

#include "store.h"

namespace salary::model {

WriteResult refusedWrite(const QString& message);
// The engine failed: the user sees its words, and that nothing was stored.
WriteResult failedWrite(const QString& engineError);

}  // namespace salary::model
