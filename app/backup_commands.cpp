/*
 * Copies a whole store into a file and makes a new store from such a file. Both commands read
 * their form, pass the work to the model and report the result, with exit code 2 for wrong usage
 * and 1 for a failure. Backup works on a store it opens; restore opens none and hands the model
 * the place where the new one is to be.
 */
#include "commands.h"

#include "model/backup.h"
#include "model/store.h"

namespace salary::app {
namespace {

const CommandForm kBackup{.name = "backup",
                          .arguments = {"FILE"},
                          .options = {{"--force", {}, "replace FILE when it is there already"}}};
// Target marks the store's place as the one to be made, so restore uses only storeLocation and
// never calls openStore.
const CommandForm kRestore{.name = "restore", .arguments = {"FILE"}, .store = CommandForm::Store::Target};

int backup(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    if (!kBackup.read(o, &given, err))
        return 2;
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    const QString& file = given.positional.first();
    QString error;
    // The model is told whether --force was given and makes the decision about an existing FILE;
    // its refusal comes back as the error.
    if (!model::backupStore(*store, file, given.has(QStringLiteral("--force")), &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Backed up the store " << o.storeLocation << " in " << file << ".\n";
    return 0;
}

int restore(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    if (!kRestore.read(o, &given, err))
        return 2;
    model::BackupResult restored;
    QString error;
    if (!model::restoreStore(given.positional.first(), o.storeLocation, &restored, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Restored " << restored.employees << " employees and " << restored.entries
        << " change log entries into " << o.storeLocation << ".\n"
        << "Update right: " << (restored.holders.isEmpty() ? QStringLiteral("nobody") : restored.holders.join(", "))
        << "\n";
    // Holders left out are a warning, not a failure: the store has been restored, so the exit code
    // stays 0, but those users have to be granted the right in another way.
    if (!restored.holdersLeftOut.isEmpty())
        err << "Not given the update right, as the server has no login of that name: "
            << restored.holdersLeftOut.join(", ") << "\n";
    return 0;
}

}  // namespace

std::vector<Command> backupCommands() {
    return {
        declaredCommand(kBackup, "write a copy of the whole store, as one state, into FILE", backup),
        declaredCommand(kRestore, "make a new store at TARGET from the backup FILE", restore),
    };
}

}  // namespace salary::app
