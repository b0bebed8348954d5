#include "store_location.h"

#include "engine_dialect.h"
#include "engines.h"

#include <QSqlDatabase>

namespace salary::model {
namespace {

bool isServerAddress(const QString& location) {
    return location.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

// The engine whose addresses look like location: a server's by its scheme, else a file.
const Engine* engineForAddress(const QString& location, QString* error) {
    QString why;
    const Engine* engine = loadEngine(isServerAddress(location) ? SqlDialect::Postgres : SqlDialect::Sqlite, &why);
    if (!engine)
        *error = QStringLiteral("The store cannot be opened: %1").arg(why);
    return engine;
}

}  // namespace

std::optional<StoreLocation> parseStoreLocation(const QString& location, QString* error) {
    const Engine* engine = engineForAddress(location, error);
    StoreLocation loc;
    if (!engine || !engine->parseLocation(location, &loc, error))
        return std::nullopt;
    loc.engine = engine;
    loc.dialect = dialectOf(*engine);
    return loc;
}

bool holdsPassword(const QString& location) {
    QString ignored;
    const Engine* engine = engineForAddress(location, &ignored);
    return engine && engine->locationHoldsPassword(location);
}

void connectTo(QSqlDatabase& db, const StoreLocation& where) {
    db.setHostName(where.host);
    db.setPort(where.port);
    db.setUserName(where.user);
    db.setPassword(where.password);
    db.setDatabaseName(where.databaseName);
    db.setConnectOptions(where.connectOptions);
}

}  // namespace salary::model
