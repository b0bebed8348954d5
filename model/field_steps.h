#pragma once

#include <QSqlQuery>
#include <QString>

namespace salary::model {

class Engine;

// The step of a layout that adds fields: each field added in that layout
// (FieldDef::since) that the store does not have yet becomes a column, and each table
// that gains one has its change-log triggers and its employees' version trigger made
// again from its fields of the layout, so that the field is logged and its changes
// raise the employee's version.
bool addFieldsOfLayout(QSqlQuery& q, const Engine& engine, int layout, QString* error);

}  // namespace salary::model
