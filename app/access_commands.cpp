/*
 * Serves the commands that show or change who may update salary records and who may read personal
 * values. A command reads its words against its form, opens the store for reading or writing, lets
 * the store do the work and prints what came of it. Wrong usage found by the form ends with exit
 * code 2; a store that does not open or refuses the request ends with 1. The table at the end
 * hands these functions to the rest of the program, with grant and revoke sharing one function
 * told apart by a flag.
 */
#include "commands.h"

#include "model/store.h"

namespace salary::app {
namespace {

const CommandForm kGrant{.name = "grant", .arguments = {"USER"}};
const CommandForm kRevoke{.name = "revoke", .arguments = {"USER"}};
const CommandForm kUsers{.name = "users"};
// The words after personal are declared as choices, not arguments, so personalValues checks their
// number and spelling itself.
const CommandForm kPersonal{.name = "personal", .choices = "[restrict | unrestrict | allow USER | deny USER]"};

// grant and revoke: the store lets only a user who holds the right hand it on or take it away.
int changeRight(const CommonOptions& o, QTextStream& out, QTextStream& err, bool grant) {
    GivenOptions given;
    if (!(grant ? kGrant : kRevoke).read(o, &given, err))
        return 2;
    auto store = openStore(o, err, StoreUse::Write);
    if (!store)
        return 1;
    // first() needs a list that is not empty; the USER argument declared by both forms is what
    // fills it once read() has succeeded.
    const QString& user = given.positional.first();
    // Only a grant asks whether the user can hold the right. A revoke goes straight to the store,
    // so a name that would be refused here can still have its right taken away.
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

int listHolders(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    // The options read are thrown away; the call is made for its refusal of a command line that
    // does not fit the form.
    if (GivenOptions given; !kUsers.read(o, &given, err))
        return 2;
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    for (const QString& u : store->usersWithRight())
        out << u << "\n";
    return 0;
}

// Reached from personalValues when no word follows personal, after the form has been read there.
// It opens the store for reading, where a change opens it for writing.
int listPersonalReaders(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    QString error;
    const auto readers = store->personalReaders(&error);
    if (!readers) {
        err << "The store cannot be read: " << error << "\n";
        return 1;
    }
    // The allowed users are printed in both states: while nothing is restricted, the list tells
    // who will keep reading once it is.
    out << (readers->restricted ? "Personal values are restricted: the holders of the update right read them, and:\n"
                                : "Personal values are read by every user of the store. Allowed once restricted:\n");
    for (const QString& u : readers->allowed)
        out << u << "\n";
    return 0;
}

// personal: who reads SSN, date of birth, address and phone; changed only by a holder
// of the update right.
int personalValues(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    if (!kPersonal.read(o, &given, err))
        return 2;
    const QStringList& p = given.positional;
    const QString verb = p.value(0);
    const bool named = verb == QLatin1String("allow") || verb == QLatin1String("deny");
    const bool plain = verb == QLatin1String("restrict") || verb == QLatin1String("unrestrict");
    // A verb with a user needs two words and a plain verb exactly one: "allow ann" and "restrict"
    // pass, while "allow", "restrict ann" and an unknown verb get the usage. An empty list passes
    // too, as it asks for the listing.
    if (!p.isEmpty() && !(named ? p.size() == 2 : plain && p.size() == 1))
        return usageError(err, {}, kPersonal.usage());
    if (p.isEmpty())
        return listPersonalReaders(o, out, err);
    auto store = openStore(o, err, StoreUse::Write);
    if (!store)
        return 1;
    // For restrict and unrestrict there is no second word, and value(1) then gives a null string
    // instead of failing.
    const QString user = p.value(1);
    if (verb == QLatin1String("allow"))
        if (const auto why = store->whyNoGrantee(user)) {
            err << *why << "\n";
            return 1;
        }
    // Deny is what remains after the other three, which holds only because the check above let no
    // other verb through. A new verb has to be added both there and here, or it would run as a
    // deny.
    const model::PersonalChange change = verb == QLatin1String("restrict")     ? model::PersonalChange::Restrict
                                         : verb == QLatin1String("unrestrict") ? model::PersonalChange::Unrestrict
                                         : verb == QLatin1String("allow")      ? model::PersonalChange::Allow
                                                                               : model::PersonalChange::Deny;
    bool changed = false;
    QString error;
    if (!store->changePersonalReaders(change, user, &changed, &error)) {
        err << error << "\n";
        return 1;
    }
    // For the first three changes, changed tells a real change from a state that was there
    // already; both end with exit code 0.
    switch (change) {
    case model::PersonalChange::Restrict:
        out << (changed ? "Personal values are now read only by the holders of the update right and the users allowed.\n"
                        : "Personal values were restricted already.\n");
        break;
    case model::PersonalChange::Unrestrict:
        out << (changed ? "Personal values are now read by every user of the store.\n"
                        : "Personal values were read by every user already.\n");
        break;
    case model::PersonalChange::Allow:
        out << user << (changed ? " may now read personal values.\n" : " was allowed already.\n");
        break;
    case model::PersonalChange::Deny: out << user << " is no longer allowed to read personal values.\n"; break;
    }
    return 0;
}

}  // namespace

std::vector<Command> accessCommands() {
    return {
        declaredCommand(kGrant, "give USER, a user who exists, the right to change salary records",
                        [](const CommonOptions& o, QTextStream& out, QTextStream& err) { return changeRight(o, out, err, true); }),
        declaredCommand(kRevoke, "take the right to change salary records from USER",
                        [](const CommonOptions& o, QTextStream& out, QTextStream& err) { return changeRight(o, out, err, false); }),
        declaredCommand(kUsers, "list the users who may change salary records", listHolders),
        declaredCommand(kPersonal,
                        "who reads SSN, date of birth, address and phone: everyone, or once restricted the holders and "
                        "the users allowed",
                        personalValues),
    };
}

}  // namespace salary::app
