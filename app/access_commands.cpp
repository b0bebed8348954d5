#include "commands.h"

#include "model/store.h"

namespace salary::app {
namespace {

// grant and revoke: the store lets only a user who holds the right hand it on or take it away.
int changeRight(const CommonOptions& o, QTextStream& out, QTextStream& err, bool grant) {
    if (QString error; !argumentsFit(o, {}, 1, 1, {QStringLiteral("USER")}, &error))
        return usageError(err, error, QLatin1String(grant ? "grant" : "revoke") + QLatin1String(" USER [--db PATH]"));
    auto store = openStore(o, err, StoreUse::Write);
    if (!store)
        return 1;
    const QString& user = o.positional.first();
    if (grant)
        if (const auto why = store->whyNoGrantee(user)) {
            err << *why << "\n";
            return 1;
        }
    QString error;
    if (!(grant ? store->grant(user, &error) : store->revoke(user, &error))) {
        err << error << "\n";
        return 1;
    }
    out << (grant ? "Granted the update right to " : "Revoked the update right of ") << user << ".\n";
    return 0;
}

}  // namespace

std::vector<Command> accessCommands() {
    return {
        {"grant", "grant USER [--db PATH]", "give USER, a user who exists, the right to change salary records",
         [](const CommonOptions& o, QTextStream& out, QTextStream& err) { return changeRight(o, out, err, true); }},
        {"revoke", "revoke USER [--db PATH]", "take the right to change salary records from USER",
         [](const CommonOptions& o, QTextStream& out, QTextStream& err) { return changeRight(o, out, err, false); }},
        {"users", "users [--db PATH]", "list the users who may change salary records",
         [](const CommonOptions& o, QTextStream& out, QTextStream& err) {
             if (QString error; !argumentsFit(o, {}, 0, 0, {}, &error))
                 return usageError(err, error, QStringLiteral("users [--db PATH]"));
             auto store = openStore(o, err, StoreUse::Read);
             if (!store)
                 return 1;
             for (const QString& u : store->usersWithRight())
                 out << u << "\n";
             return 0;
         }},
    };
}

}  // namespace salary::app
