#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;

namespace salary::model {

class Engine;

// Where a store lives: a SQLite file path, or a PostgreSQL server named by an address
// that starts with postgresql: (or postgres:) and that libpq reads as a connection URI:
// postgresql://user:password@host:port/dbname?param=value, postgresql:///dbname for the
// local socket, ?host=/socket/folder, ?service=NAME, ... Every parameter is passed on
// to libpq. Each engine reads its own addresses.
struct StoreLocation {
    const Engine* engine = nullptr;  // the store's engine, loaded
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

// True when a PostgreSQL address carries a password, in its user part or as a
// parameter.
bool holdsPassword(const QString& location);

// Gives a server's connection the server, user and parameters of its location.
void connectTo(QSqlDatabase& db, const StoreLocation& where);

}  // namespace salary::model
