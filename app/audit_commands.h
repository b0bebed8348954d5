#pragma once

#include "options.h"

#include <QTextStream>

namespace salary::app {

// salary audit: the change log listed, or its seals made, checked or shown.
int audit(const CommonOptions& o, QTextStream& out, QTextStream& err);

// salary export-audit: for an auditor, every entry in full, seals included.
int exportAudit(const CommonOptions& o, QTextStream& out, QTextStream& err);

}  // namespace salary::app
