#include "commands.h"

#include "model/backup.h"
#include "model/store.h"

namespace salary::app {
namespace {

constexpr const char* kBackupUsage = "backup FILE [--force] [--db PATH]";
constexpr const char* kRestoreUsage = "restore FILE --db TARGET";

int backup(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    QString error;
    if (!argumentsFit(o, {QStringLiteral("--force")}, 1, 1, {QStringLiteral("FILE")}, &error))
        return usageError(err, error, kBackupUsage);
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    const QString& file = o.positional.first();
    if (!model::backupStore(*store, file, o.flags.contains(QStringLiteral("--force")), &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Backed up the store " << o.storeLocation << " in " << file << ".\n";
    return 0;
}

int restore(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    QString error;
    if (!argumentsFit(o, {}, 1, 1, {QStringLiteral("FILE")}, &error))
        return usageError(err, error, kRestoreUsage);
    model::BackupResult restored;
    if (!model::restoreStore(o.positional.first(), o.storeLocation, &restored, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Restored " << restored.employees << " employees and " << restored.entries
        << " change log entries into " << o.storeLocation << ".\n"
        << "Update right: " << (restored.holders.isEmpty() ? QStringLiteral("nobody") : restored.holders.join(", "))
        << "\n";
    if (!restored.holdersLeftOut.isEmpty())
        err << "Not given the update right, as the server has no login of that name: "
            << restored.holdersLeftOut.join(", ") << "\n";
    return 0;
}

}  // namespace

std::vector<Command> backupCommands() {
    return {
        {"backup", kBackupUsage, "write a copy of the whole store, as one state, into FILE", backup},
        {"restore", kRestoreUsage, "make a new store at TARGET from the backup FILE", restore},
    };
}

}  // namespace salary::app
