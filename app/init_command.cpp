/*
 * Makes an empty store at the place the options give and tells who holds its update right. The
 * words are checked first, then the folder and the store are made, and the first step that fails
 * ends the command.
 */
#include "commands.h"
#include "program_settings.h"

#include "model/store.h"
#include "model/store_location.h"

namespace salary::app {
namespace {

const CommandForm kInit{.name = "init"};

// The one command that makes an empty store; the others open only a store that is there.
int init(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    if (GivenOptions given; !kInit.read(o, &given, err))
        return 2;
    QString error;
    // The store is not tried when its folder cannot be made; either failure leaves its reason in
    // error.
    const auto store = makeStandardStoreFolder(o, &error) ? model::Store::create(o.storeLocation, &error) : nullptr;
    if (!store) {
        err << error << "\n";
        return 1;
    }
    const auto where = model::parseStoreLocation(o.storeLocation, &error);
    out << "Created the store " << (where ? where->display : o.storeLocation) << "; the update right is held by "
        << store->usersWithRight().join(QStringLiteral(", ")) << ".\n";
    return 0;
}

}  // namespace

std::vector<Command> initCommands() {
    return {declaredCommand(
        kInit, "create a new, empty store where there is none (only init, the imports, restore and the window create a store)",
        init)};
}

}  // namespace salary::app
