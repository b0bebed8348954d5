#pragma once

#include "model/sql_names.h"

#include <QString>

namespace salary::model {

// How a PostgreSQL function of the store names the store's tables. The first layouts
// named them bare, found through the caller's search_path, where a temporary table of
// the caller's own comes first; later ones name them with the store's schema, which
// costs nothing per row, unlike a search_path set for the function.
class PgTables {
public:
    PgTables() = default;  // bare, as the first layouts wrote them
    explicit PgTables(const QString& schema) : prefix_(quoted(schema) + QLatin1Char('.')) {}
    QString operator()(const char* table) const { return prefix_ + quoted(table); }

private:
    QString prefix_;
};

}  // namespace salary::model
