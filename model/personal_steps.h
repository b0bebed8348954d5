#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

namespace salary::model {

class Engine;

// The upgrade step that makes personal values a right of their own (personal_values.h):
// the rule and, on SQLite, the users allowed, logged by triggers; the masked views;
// on PostgreSQL the readers' role, the column privileges and the owner's functions
// that restrict, allow and deny.
bool keepPersonalValuesApart(QSqlQuery& q, const Engine& engine, int layout, QString* error);

// For a step that adds fields to SALPERS: the masked view made again from its fields
// of that layout, and on PostgreSQL the fields that are not personal given to every
// reader.
bool keepPersonalRuleForFields(QSqlQuery& q, const Engine& engine, int layout, QString* error);

// What the engines' steps build on: SALPERS's masked view of its fields of the
// layout, each personal column as withheld gives it; and its columns that are not
// personal, quoted.
QString maskedPersonalViewSql(int layout, const std::function<QString(const QString& column)>& withheld);
QStringList openPersonalColumns(int layout);

}  // namespace salary::model
