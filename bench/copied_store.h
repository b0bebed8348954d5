#pragma once

#include "model/store.h"

#include <QDate>
#include <QString>

namespace salary::bench {

// Fills an empty PostgreSQL store (as BenchStores::fresh made it, at location) with
// the office GeneratedOffice gives, loaded by the server in bulk: the rows as CSV
// files, psql's \copy with the triggers off, then what the triggers would have
// written set at once. The three tables and the employee count come out as
// fillGeneratedStore leaves them; the change log stays empty.
void copyGeneratedStore(model::Store& store, const QString& location, int employees, const QDate& today);

// For a benchmark that does not time the fill: the quickest way to the generated
// office, the server's bulk load on PostgreSQL, the program's own bulk write on SQLite.
void fillUntimed(model::Store& store, const QString& location, int employees, const QDate& today);

}  // namespace salary::bench
