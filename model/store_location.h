#pragma once

#include "sql_dialect.h"

#include <QString>

#include <optional>

namespace salary::model {

// Where a store lives: a SQLite file path, or a PostgreSQL server named by
// postgresql://user:password@host:port/dbname?param=value, whose query parameters
// are passed on to libpq (sslmode, connect_timeout, options, ...).
struct StoreLocation {
    SqlDialect dialect = SqlDialect::Sqlite;
    QString sqlitePath;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString databaseName;
    QString connectOptions;  // for QSqlDatabase::setConnectOptions
    QString display;         // for messages: never shows the password
};

std::optional<StoreLocation> parseStoreLocation(const QString& location, QString* error);

}  // namespace salary::model
