#include "store_location.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace salary::model {
namespace {

bool isPostgresUrl(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// libpq's conninfo quoting, as Qt applies it to host, user and password.
QString conninfoQuoted(QString value) {
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

std::optional<QString> connectOptions(const QUrl& url, QString* error) {
    static const QRegularExpression keyPattern(QStringLiteral("^[a-z_]+$"));
    QStringList options;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // Qt turns every ';' of the options into a separator, so such a value
        // cannot be passed on intact.
        if (!keyPattern.match(key).hasMatch() || value.contains(QLatin1Char(';'))) {
            *error = QStringLiteral("The connection parameter \"%1\" cannot be used.").arg(key);
            return std::nullopt;
        }
        options << key + QLatin1Char('=') + conninfoQuoted(value);
    }
    return options.join(QLatin1Char(';'));
}

}  // namespace

std::optional<StoreLocation> parseStoreLocation(const QString& location, QString* error) {
    StoreLocation loc;
    if (!isPostgresUrl(location)) {
        if (location.trimmed().isEmpty()) {
            *error = QStringLiteral("No store file was given.");
            return std::nullopt;
        }
        loc.sqlitePath = location;
        loc.display = location;
        return loc;
    }
    const QUrl url(location, QUrl::StrictMode);
    loc.dialect = SqlDialect::Postgres;
    loc.display = url.toDisplayString(QUrl::RemovePassword);
    if (!url.isValid() || url.host().isEmpty()) {
        *error = QStringLiteral("The PostgreSQL address is not valid; "
                                "it reads postgresql://user@host:port/database.");
        return std::nullopt;
    }
    loc.host = url.host(QUrl::FullyDecoded);
    loc.port = url.port(-1);
    loc.user = url.userName(QUrl::FullyDecoded);
    loc.password = url.password(QUrl::FullyDecoded);
    loc.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    if (loc.databaseName.isEmpty() || loc.databaseName.contains(QLatin1Char('/'))) {
        *error = QStringLiteral("\"%1\" names no database: end it with /DATABASE.").arg(loc.display);
        return std::nullopt;
    }
    const auto options = connectOptions(url, error);
    if (!options)
        return std::nullopt;
    loc.connectOptions = *options;
    return loc;
}

}  // namespace salary::model
