#pragma once

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace salary::model {

// For failures that no caller can report. Engine messages only: never a value.
Q_DECLARE_LOGGING_CATEGORY(storeLog)

// Statement helpers whose failures carry the engine's own words for the user.
QString sqlErrorText(const QSqlError& error);
bool prepare(QSqlQuery& query, const QString& sql, QString* error);
bool execute(QSqlQuery& query, QString* error);
// Prepares sql, binds values in order and runs it; without values, runs it directly.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error);
// Runs each statement in turn, stopping at the first that fails.
bool runAll(QSqlQuery& query, const QStringList& statements, QString* error);
// PostgreSQL: the schema the connection keeps the store in; empty, with *error set,
// when its search_path names none.
QString storeSchema(QSqlQuery& query, QString* error);
// What a function of the store raised, without the server's decoration.
QString serverMessage(const QSqlError& error);

}  // namespace salary::model
