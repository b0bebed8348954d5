#pragma once

#include <QSqlDatabase>
#include <QString>

namespace salary::model {

class Engine;

// Whether the store's tables have exactly the columns, and column types, that this
// program reads and writes. A column dropped or changed outside the program is found
// here, at open, instead of in wrong values later; so is one of the change log's.
// False with *error naming the table and column.
bool checkColumns(const QSqlDatabase& db, const Engine& engine, QString* error);

}  // namespace salary::model
