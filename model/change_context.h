#pragma once

#include <QString>

namespace salary::model {

// Who writes and from where, as the log's triggers record it. A bulk writer's own
// statements log no field entries: it logs one summary entry instead.
struct ChangeContext {
    QString osUser;
    QString source;  // the form or the command: "PAYDESK", "import-csv", ...
    bool bulk = false;
    // A bulk writer that may write entered values logs their digest before and after
    // (value_digest.h); one that writes computed results only, or no table, need not.
    bool entered = true;
};

}  // namespace salary::model
