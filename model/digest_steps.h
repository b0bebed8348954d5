#pragma once

#include <QSqlQuery>
#include <QString>

namespace salary::model {

class Engine;

// The step that starts the digest of the entered values (value_digest.h): on
// PostgreSQL the function bulk writers log theirs through; and, for a store that has
// rows or entries already, one entry per table with the digest as the step finds it,
// which the log's later entries carry forward.
bool keepValueDigests(QSqlQuery& q, const Engine& engine, int layout, QString* error);

}  // namespace salary::model
