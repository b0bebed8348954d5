#include "store_location.h"

#include "engines.h"

#include <QSqlDatabase>

namespace salary::model {
namespace {

const Engine* engineOfAddress(const QString& location, QString* error) {
    QString why;
    const Engine* engine = engineForAddress(location, &why);
    if (!engine)
        *error = QStringLiteral("The store cannot be opened: %1").arg(why);
    return engine;
}

}  // namespace

std::optional<StoreLocation> parseStoreLocation(const QString& location, QString* error) {
    const Engine* engine = engineOfAddress(location, error);
    StoreLocation loc;
    if (!engine || !engine->parseLocation(location, &loc, error))
        return std::nullopt;
    loc.engine = engine;
    return loc;
}

bool holdsPassword(const QString& location) {
    QString ignored;
    const Engine* engine = engineOfAddress(location, &ignored);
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
