#include "store_location.h"

#include <QSqlDatabase>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <memory>

namespace salary::model {
namespace {

bool isPostgresAddress(const QString& location) {
    return location.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

// libpq's conninfo quoting, as Qt applies it to host, user and password.
QString conninfoQuoted(QString value) {
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The password of an address, in its user part or a parameter, as written.
const QRegularExpression& passwordPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(postgres(?:ql)?://[^:@/?]*):([^@/?]*)@|[?&]password=([^&]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The address as messages show it: without its password.
QString displayOf(QString location) {
    for (auto m = passwordPattern().match(location); m.hasMatch(); m = passwordPattern().match(location)) {
        const auto at = m.capturedStart();
        if (!m.captured(1).isEmpty()) {
            location.replace(at, m.capturedLength(), m.captured(1) + u'@');
            continue;
        }
        // The parameter goes with its separator, the first one's '?' passing to the next.
        const bool firstOfMore = location.at(at) == u'?' && at + m.capturedLength() < location.size();
        if (firstOfMore)
            location.remove(at + 1, m.capturedLength());
        else
            location.remove(at, m.capturedLength());
    }
    return location;
}

// libpq's reason, unless it repeats a password of the address.
QString reasonShown(const QString& location, const char* reason) {
    const QString text = QString::fromLocal8Bit(reason).trimmed();
    for (auto it = passwordPattern().globalMatch(location); it.hasNext();) {
        const auto m = it.next();
        const QString secret = m.captured(2) + m.captured(3);
        if (!secret.isEmpty() && text.contains(secret))
            return {};
    }
    return text.isEmpty() ? QString() : QStringLiteral(": %1").arg(text);
}

// libpq reads a port, or a list of them for a list of hosts, only when it connects.
bool isPortList(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(,[0-9]*)*$"));
    return pattern.match(value).hasMatch();
}

struct ConninfoFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

std::optional<StoreLocation> parsePostgres(const QString& location, QString* error) {
    StoreLocation loc;
    loc.dialect = SqlDialect::Postgres;
    loc.display = displayOf(location);
    char* reason = nullptr;
    const std::unique_ptr<PQconninfoOption, ConninfoFree> options(
        PQconninfoParse(location.toUtf8().constData(), &reason));
    if (!options) {
        *error = QStringLiteral("The PostgreSQL address is not valid%1. It reads postgresql://user@host:port/database, "
                                "or postgresql:///database for the local server.")
                     .arg(reasonShown(location, reason));
        PQfreemem(reason);
        return std::nullopt;
    }
    QStringList passedOn;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromLatin1(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        bool isNumber = false;
        const int port = value.toInt(&isNumber);
        if (key == QLatin1String("host"))
            loc.host = value;
        else if (key == QLatin1String("user"))
            loc.user = value;
        else if (key == QLatin1String("password"))
            loc.password = value;
        else if (key == QLatin1String("dbname"))
            loc.databaseName = value;
        else if (key == QLatin1String("port") && !isPortList(value)) {
            *error = QStringLiteral("The PostgreSQL address is not valid: its port \"%1\" is no number.").arg(value);
            return std::nullopt;
        } else if (key == QLatin1String("port") && isNumber)
            loc.port = port;
        else if (value.contains(QLatin1Char(';'))) {
            // Qt turns every ';' of the options into a separator, so such a value
            // cannot be passed on intact.
            *error = QStringLiteral("The connection parameter \"%1\" cannot be used.").arg(key);
            return std::nullopt;
        } else
            passedOn << key + QLatin1Char('=') + conninfoQuoted(value);
    }
    loc.connectOptions = passedOn.join(QLatin1Char(';'));
    return loc;
}

}  // namespace

std::optional<StoreLocation> parseStoreLocation(const QString& location, QString* error) {
    if (isPostgresAddress(location))
        return parsePostgres(location, error);
    if (location.trimmed().isEmpty()) {
        *error = QStringLiteral("No store file was given.");
        return std::nullopt;
    }
    StoreLocation loc;
    loc.sqlitePath = location;
    loc.display = location;
    return loc;
}

bool holdsPassword(const QString& location) {
    if (!isPostgresAddress(location))
        return false;
    for (auto it = passwordPattern().globalMatch(location); it.hasNext();) {
        const auto m = it.next();
        if (!(m.captured(2) + m.captured(3)).isEmpty())
            return true;
    }
    // libpq reads percent-encoded names too.
    QString ignored;
    const auto parsed = parsePostgres(location, &ignored);
    return parsed && !parsed->password.isEmpty();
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
