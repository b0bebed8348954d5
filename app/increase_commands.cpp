/*
 * Runs the step increases that are due, or lists them with --dry-run. increases checks the
 * command's words, opens the store and hands the work to runApplyCommand. The option table serves
 * both the reading of the words and the Command entry, so the two cannot differ.
 */
#include "commands.h"

#include "step_apply.h"

#include "model/store.h"

namespace salary::app {
namespace {

const std::vector<DeclaredOption>& increaseOptions() {
    static const std::vector<DeclaredOption> options = {
        {"--dry-run", {}, "list what would be done, and store nothing"},
    };
    return options;
}

const QString kIncreasesUsage = QStringLiteral("increases apply [--as-of YYYY-MM-DD] [--dry-run] [--db PATH]");

// Every step increase due by the as-of day (today when not given), by the store's pay schedule.
int increases(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    QString error;
    if (!readOptions(o.rest, increaseOptions(), &given, &error))
        return usageError(err, error, kIncreasesUsage);
    // The only word taken is a single "apply": none, another or a second one ends with 2 before
    // the store is opened.
    if (given.positional != QStringList{QStringLiteral("apply")})
        return usageError(err, {}, kIncreasesUsage);
    // A dry run opens for reading, which also forbids openStore to upgrade the store.
    auto store = openStore(o, err, given.has(QStringLiteral("--dry-run")) ? StoreUse::Read : StoreUse::Write);
    if (!store)
        return 1;
    return runApplyCommand(*store, StepApply::DueIncreases, o.asOf.value_or(QDate::currentDate()),
                           given.has(QStringLiteral("--dry-run")), QStringLiteral("increases apply"), out, err);
}

}  // namespace

std::vector<Command> increaseCommands() {
    return {{"increases", kIncreasesUsage,
             "store every step increase due by the day as new history rows and new steps, by the pay schedule",
             increases, nullptr, true, increaseOptions()}};
}

}  // namespace salary::app
