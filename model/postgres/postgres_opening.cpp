// Opening a store on a PostgreSQL server, and the session's writes.
#include "postgres_engine.h"

#include "model/access.h"
#include "store_identity.h"
#include "model/store_location.h"
#include "model/store_opening.h"
#include "model/upgrade_steps.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include <libpq-fe.h>

#include <memory>

namespace salary::model::postgres {
namespace {

// libpq's conninfo quoting, as Qt applies it to host, user and password.
QString conninfoQuoted(QString value) {
    // Backslashes go first: done second, this would double the ones just put before the quotes.
    // The value a'b\c becomes 'a\'b\\c'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The password of an address, in its user part or a parameter, as written.
const QRegularExpression& passwordPattern() {
    // Group 1 is the scheme and user, group 2 the password after them, group 3 a password
    // parameter. The two forms exclude each other, so joining groups 2 and 3 gives the password of
    // either match.
    static const QRegularExpression pattern(
        QStringLiteral("^(postgres(?:ql)?://[^:@/?]*):([^@/?]*)@|[?&]password=([^&]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The address as messages show it: without its password.
QString displayOf(QString location) {
    for (auto m = passwordPattern().match(location); m.hasMatch(); m = passwordPattern().match(location)) {
        const auto at = m.capturedStart();
        // Group 1 holds at least the scheme when the user part matched, so an empty one means a
        // parameter.
        if (!m.captured(1).isEmpty()) {
            location.replace(at, m.capturedLength(), m.captured(1) + u'@');
            continue;
        }
        // The parameter goes with its separator, the first one's '?' passing to the next.
        const bool firstOfMore = location.at(at) == u'?' && at + m.capturedLength() < location.size();
        // In "?password=x&a=b" the 11 characters after the '?' go, the '&' included, leaving
        // "?a=b". In "?a=b&password=x" the match goes with its own '&', leaving "?a=b" too.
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
    // The whole reason is withheld when a password occurs in it, rather than the password being
    // cut out. An empty password is skipped, as every text contains the empty one.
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
    // Accepts "5432", "5432,5433" and "5432,"; refuses an empty text, a leading comma and letters.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(,[0-9]*)*$"));
    return pattern.match(value).hasMatch();
}

// Lets the unique_ptr release libpq's option array on each return of parseLocation.
struct ConninfoFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

}  // namespace

QString PostgresEngine::placeKind() const { return QStringLiteral("PostgreSQL server"); }

// Splits an address into the fields Qt takes singly and a list of options for the rest. The
// display text is set first, so that a refused address can still be shown without its password. On
// failure the location may be partly filled and must not be used to connect.
bool PostgresEngine::parseLocation(const QString& location, StoreLocation* where, QString* error) const {
    StoreLocation& loc = *where;
    loc.display = displayOf(location);
    char* reason = nullptr;
    const std::unique_ptr<PQconninfoOption, ConninfoFree> options(
        PQconninfoParse(location.toUtf8().constData(), &reason));
    if (!options) {
        *error = QStringLiteral("The PostgreSQL address is not valid%1. It reads postgresql://user@host:port/database, "
                                "or postgresql:///database for the local server.")
                     .arg(reasonShown(location, reason));
        // Freed only now, since the message above is built from it.
        PQfreemem(reason);
        return false;
    }
    QStringList passedOn;
    // The array ends with an entry whose keyword is null. An entry without a value was not given
    // in the address and is passed over.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromLatin1(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        bool isNumber = false;
        // Tried on each value but used for the port alone. "5432" becomes loc.port, while
        // "5432,5433" is a valid list but no single number, so it falls through to the options as
        // port='5432,5433'.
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
            return false;
        } else if (key == QLatin1String("port") && isNumber)
            loc.port = port;
        else if (value.contains(QLatin1Char(';'))) {
            // Qt turns every ';' of the options into a separator, so such a value
            // cannot be passed on intact.
            *error = QStringLiteral("The connection parameter \"%1\" cannot be used.").arg(key);
            return false;
        } else
            passedOn << key + QLatin1Char('=') + conninfoQuoted(value);
    }
    // sslmode=require ends up here as sslmode='require', with ';' between options as Qt expects.
    loc.connectOptions = passedOn.join(QLatin1Char(';'));
    return true;
}

// Looks at the address as written first, which also works where libpq cannot parse it, and then at
// what libpq makes of it. An empty password counts as none.
bool PostgresEngine::locationHoldsPassword(const QString& location) const {
    for (auto it = passwordPattern().globalMatch(location); it.hasNext();) {
        const auto m = it.next();
        if (!(m.captured(2) + m.captured(3)).isEmpty())
            return true;
    }
    // libpq reads percent-encoded names too.
    QString ignored;
    StoreLocation parsed;
    return parseLocation(location, &parsed, &ignored) && !parsed.password.isEmpty();
}

// Nothing has to be prepared, configured or shared for a server connection: this method and its
// plain neighbours below succeed or return without using their arguments.
bool PostgresEngine::prepareToOpen(const StoreLocation&, StoreOpening*, QString*) const { return true; }

void PostgresEngine::setConnection(QSqlDatabase& db, const StoreLocation& where, bool) const { connectTo(db, where); }

void PostgresEngine::configureConnection(const QSqlDatabase&) const {}

void PostgresEngine::waitForLocks(const QSqlDatabase&, LockWait*) const {}

bool PostgresEngine::isStoreOfThisProgram(const QSqlDatabase&, QString*) const { return true; }

bool PostgresEngine::shareWithReaders(const QSqlDatabase&, bool, QString*) const { return true; }

bool PostgresEngine::claimOwnRoleIfCopy(const QSqlDatabase& db, const ChangeContext& context, bool* taken,
                                        QString* error) const {
    return takeOwnRoleIfCopied(db, context, taken, error);
}

// The question has three outcomes: no answer, with error already passed to the query's helper; an
// answer of no, which gets the message here; and yes.
bool PostgresEngine::mayUpgrade(const QSqlDatabase& db, int layout, QString* error) const {
    QString owner;
    const auto mayAct = mayActAsOwner(db, &owner, error);
    if (!mayAct)
        return false;
    // Owner and user go in by one arg call, so a percent sign and digit inside a role name is not
    // taken for a further marker. The owner fills both places of %3.
    if (!*mayAct) {
        *error = QStringLiteral("it has the layout of version %1 and must be upgraded to version %2 by its owner "
                                "%3, or a user who may act as %3; %4 may not.")
                     .arg(layout)
                     .arg(currentSchemaVersion())
                     .arg(owner, sessionUser(db));
        return false;
    }
    return true;
}

bool PostgresEngine::keepCopyBeforeUpgrade(const QString&, int, QString*, QString*) const { return true; }

QString PostgresEngine::actingUser(const QSqlDatabase& db) const { return sessionUser(db); }

// A hot standby: refused before the server would refuse the first statement that writes.
bool PostgresEngine::isReadOnly(const QSqlDatabase& db) const {
    // A question that fails counts as not read-only, and its error is dropped; a server that is a
    // standby still refuses the write itself.
    bool copy = false;
    QString ignored;
    return isFollowingCopy(db, &copy, &ignored) && copy;
}

bool PostgresEngine::transactionStillOpen(const QSqlDatabase&) const { return true; }

// PostgreSQL ends a transaction at COMMIT even when the commit fails, by rolling it back, so there
// is nothing left open to commit again.
bool PostgresEngine::failedCommitMayStayOpen() const { return false; }

}  // namespace salary::model::postgres
