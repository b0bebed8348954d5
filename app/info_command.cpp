/*
 * Prints a store's kind, place, versions, employee count and rights, one labelled line each. The
 * words are checked first, then the store's address, then the store is opened, so a usage error
 * ends with 2 and an unusable store with 1 before the listing begins. Names that are nearly the
 * same come last, and only when there are some.
 */
#include "commands.h"

#include "model/engine.h"
#include "model/store.h"
#include "model/store_location.h"

namespace salary::app {
namespace {

const CommandForm kInfo{.name = "info"};

QString orNotRecorded(const QString& version) { return version.isEmpty() ? QStringLiteral("not recorded") : version; }

int info(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    if (GivenOptions given; !kInfo.read(o, &given, err))
        return 2;
    QString error;
    // Parsed here for the kind and the shown place, which the first line of the listing needs.
    const auto where = model::parseStoreLocation(o.storeLocation, &error);
    if (!where) {
        err << error << "\n";
        return 1;
    }
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    const model::StoreStamp stamp = store->stamp();
    const QStringList holders = store->usersWithRight();
    // The longest label, "Last upgraded by version:", has 25 characters, so a width of 26 leaves
    // one space before its value.
    const auto line = [&out](const char* label, const QString& value) {
        out << QString::fromLatin1(label).leftJustified(26) << value << "\n";
    };
    line("Store:", where->engine->placeKind() + u' ' + where->display);
    line("Schema version:", QString::number(stamp.layout));
    line("Created by version:", orNotRecorded(stamp.createdBy));
    line("Last upgraded by version:", orNotRecorded(stamp.upgradedBy));
    line("Employees:", QString::number(store->employeeCount()));
    line("Update right:", holders.isEmpty() ? QStringLiteral("nobody") : holders.join(QStringLiteral(", ")));
    // Not learning who the readers are does not fail the command: the reason is printed as the
    // value, and info still ends with 0.
    const auto readers = store->personalReaders(&error);
    line("Personal values:", !readers             ? QStringLiteral("not known: %1").arg(error)
                             : !readers->restricted ? QStringLiteral("read by every user")
                             : QStringLiteral("restricted to the holders and %1")
                                   .arg(readers->allowed.isEmpty() ? QStringLiteral("nobody else")
                                                                   : readers->allowed.join(QStringLiteral(", "))));
    // Kept as they were stored; each is one name now, which no new employee may take.
    const auto alike = store->namesAlike();
    if (!alike.empty()) {
        out << "Names alike but for letter case or spaces around them:\n";
        for (const QStringList& names : alike)
            out << "  " << names.join(QStringLiteral(" | ")) << "\n";
    }
    return 0;
}

}  // namespace

std::vector<Command> infoCommands() {
    return {declaredCommand(kInfo, "show the store's kind, versions, employee count and who may change records", info)};
}

}  // namespace salary::app
