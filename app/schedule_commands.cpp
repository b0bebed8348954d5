/*
 * Runs the schedule command in its three forms: no action lists the stored rows, import replaces
 * them from a CSV file, and apply hands over to runApplyCommand. schedule() checks the form of the
 * arguments before it opens the store, then passes the open store to one helper, whose return
 * value becomes the exit status.
 */
#include "schedule_commands.h"

#include "step_apply.h"

#include "calc/stored_schedule.h"

#include "model/exchange/pay_schedule_csv.h"
#include "model/store.h"
#include "rules/money.h"

#include <QFile>

namespace salary::app {
namespace {

int listSchedule(model::Store& store, QTextStream& out, QTextStream& err) {
    QString error;
    const auto rows = store.paySchedule(&error);
    if (!rows) {
        err << "The pay schedule cannot be read: " << error << "\n";
        return 1;
    }
    // An empty schedule is not a failure: the hint goes to err, out stays empty and the status is
    // 0.
    if (rows->empty()) {
        err << "The store has no pay schedule; salary schedule import FILE brings one in.\n";
        return 0;
    }
    out << "Grade  Step  Effective    Annual rate  Waiting weeks\n";
    for (const model::PayScheduleEntry& e : *rows)
        out << e.grade.leftJustified(5) << "  " << QString::number(e.step).rightJustified(4) << "  "
            << e.effective.toString(Qt::ISODate) << "  "
            << QString::number(rules::FromCents(e.annualCents), 'f', 2).rightJustified(11) << "  "
            << QString::number(e.waitingWeeks).rightJustified(13) << "\n";
    return 0;
}

int importSchedule(model::Store& store, const QString& path, QTextStream& out, QTextStream& err) {
    // Checked first, so a user without the right is refused before the file is opened or read.
    if (!store.actingUserMayUpdate()) {
        err << store.missingRightMessage(QStringLiteral("import a pay schedule")) << "\n";
        return 1;
    }
    // Only SQLite opens the store's own files.
    if (store.isOwnFile(path)) {
        err << path << " is the store's own file, not a pay schedule.\n";
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << path << ": " << file.errorString() << "\n";
        return 1;
    }
    QStringList errors;
    // The whole file is parsed before the store is touched, so a file that is turned down leaves
    // the old schedule in place, and the errors collected are listed together.
    const auto schedule = exchange::readPaySchedule(file, &errors);
    if (!schedule) {
        err << path << " holds no pay schedule the store can take; nothing was changed:\n";
        for (const QString& e : std::as_const(errors))
            err << "  " << e << "\n";
        return 1;
    }
    // Set before the replacement, so the source is in place when the rows are written.
    store.setChangeSource(QStringLiteral("schedule import"));
    const model::WriteResult written = store.replacePaySchedule(calc::entriesOf(*schedule));
    if (!written.ok()) {
        err << written.message << "\nNothing was changed.\n";
        return 1;
    }
    out << "The pay schedule now holds the " << schedule->Rows().size() << " rows of " << path << ".\n";
    return 0;
}

}  // namespace

int schedule(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    GivenOptions given;
    QString error;
    if (!readOptions(o.rest, scheduleOptions(), &given, &error))
        return usageError(err, error, scheduleUsage());
    // value(0) gives an empty string when there is no positional argument, which selects the
    // listing.
    const QString action = given.positional.value(0);
    const bool apply = action == QLatin1String("apply"), import = action == QLatin1String("import");
    // Listing takes no options, import exactly one path and no options, apply no further argument
    // but a required --effective. So "import" alone has one positional where two are needed and
    // fails, and an unknown action fails because apply is false. The at(1) below relies on this
    // check.
    const bool fits = action.isEmpty() ? given.flags.isEmpty() && given.values.empty()
                      : import         ? given.positional.size() == 2 && given.flags.isEmpty() && given.values.empty()
                                       : apply && given.positional.size() == 1 && given.has(QStringLiteral("--effective"));
    if (!fits)
        return usageError(err, {}, scheduleUsage());
    QDate effective;
    if (apply) {
        const QString text = given.value(QStringLiteral("--effective"));
        effective = QDate::fromString(text, Qt::ISODate);
        if (!effective.isValid())
            return usageError(err, QStringLiteral("--effective expects a date as YYYY-MM-DD, not \"%1\".").arg(text),
                              scheduleUsage());
    }
    const bool dryRun = given.has(QStringLiteral("--dry-run"));
    // Listing and a dry run of apply only need to read; import and a real apply open the store for
    // writing.
    auto store = openStore(o, err, action.isEmpty() || (apply && dryRun) ? StoreUse::Read : StoreUse::Write);
    if (!store)
        return 1;
    if (import)
        return importSchedule(*store, given.positional.at(1), out, err);
    if (apply)
        return runApplyCommand(*store, StepApply::ScheduleTakesEffect, effective, dryRun,
                               QStringLiteral("schedule apply"), out, err);
    return listSchedule(*store, out, err);
}

}  // namespace salary::app
