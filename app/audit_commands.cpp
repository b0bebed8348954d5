/*
 * Runs the audit command, which lists, seals or verifies the change log or shows its newest seal,
 * and the export of the whole log to a CSV file. The first word after audit picks the action, and
 * when it is none of the three known words everything is read as options of the listing. Reading
 * and checking the log is left to the model, and the entries go one at a time to an EntryWriter,
 * so the listing and the export share their CSV form. Messages about failures go to the error
 * stream with exit code 1.
 */
#include "audit_commands.h"

#include "audit_listing.h"
#include "audit_usage.h"

#include "model/audit_log.h"
#include "model/change_entries.h"
#include "model/change_log.h"
#include "model/digest_check.h"
#include "model/export_files.h"
#include "model/store.h"

#include <QDir>

namespace salary::app {
namespace {

// Used for the own-file check, for the export itself and thus for the final path, so that all of
// them speak of the same file.
constexpr const char* kExportFile = "SALARY_CHANGE_LOG.csv";

// What the listing's arguments come to: the filter goes to the model, which picks the entries, and
// the format to the EntryWriter.
struct ListingOptions {
    model::ChangeFilter filter;
    using Format = EntryWriter::Format;
    Format format = Format::Table;
};

// Gives nothing and sets the error when an argument is unknown or a date is no date; list() then
// shows that error with the usage. The same wording serves for an unknown option and for a stray
// plain word, since the listing takes no plain words.
std::optional<ListingOptions> parseListing(const QStringList& args, QString* error) {
    const auto unknown = [](const QString& a) { return QStringLiteral("Unknown argument %1.").arg(a); };
    GivenOptions given;
    if (!readOptions(args, auditListingForm().options, &given, error, unknown))
        return std::nullopt;
    if (!given.positional.isEmpty()) {
        *error = unknown(given.positional.first());
        return std::nullopt;
    }
    ListingOptions o;
    o.filter.employee = given.value(QStringLiteral("--employee"));
    o.filter.table = given.value(QStringLiteral("--table"));
    // Both dates go through the same steps, each paired with the filter field it fills. An option
    // not given is skipped, which leaves its field unset and that side of the range open.
    for (auto [option, into] : {std::pair{"--since", &o.filter.since}, std::pair{"--until", &o.filter.until}}) {
        if (!given.has(QLatin1String(option)))
            continue;
        const QString text = given.value(QLatin1String(option));
        *into = QDate::fromString(text, Qt::ISODate);
        // fromString gives an invalid QDate for text of another form and for a day that does not
        // exist, such as a 30th of February, so both are refused here before they reach the
        // filter.
        if (!into->value().isValid()) {
            *error = QStringLiteral("%1 expects a date as YYYY-MM-DD, not \"%2\".").arg(QLatin1String(option), text);
            return std::nullopt;
        }
    }
    // With both --json and --csv given, --json wins; with neither, the format stays Table.
    if (given.has(QStringLiteral("--json")))
        o.format = ListingOptions::Format::Json;
    else if (given.has(QStringLiteral("--csv")))
        o.format = ListingOptions::Format::Csv;
    return o;
}

int list(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    QString error;
    const auto listing = parseListing(o.rest, &error);
    if (!listing)
        return usageError(err, error, auditListingForm().usage());
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    // The writer puts its opening, such as a CSV header, on the output when it is made, so it is
    // made only after the arguments are read and the store is open.
    EntryWriter writer(listing->format, out);
    if (!model::forEachChange(*store, listing->filter, [&writer](const model::ChangeEntry& e) { writer.add(e); },
                              &error)) {
        err << "The change log cannot be read: " << error << "\n";
        return 1;
    }
    // Only a log read to its end is closed off: for JSON this writes the bracket that ends the
    // array.
    writer.finish();
    return 0;
}

// Shared by verify and head. When the log cannot be read the message has been written already, so
// a caller only has to return 1 on an empty result.
std::optional<model::ChainCheck> check(const model::Store& store, const QString& head, QTextStream& err) {
    QString error;
    auto result = model::AuditLog(store).checkChain(head, &error);
    if (!result)
        err << "The change log cannot be read: " << error << "\n";
    return result;
}

int seal(model::Store& store, QTextStream& out, QTextStream& err) {
    QString error;
    const auto sealed =
        model::AuditLog(store).sealAll({model::Store::currentOsUser(), model::defaultChangeSource(), false}, &error);
    if (!sealed) {
        err << "The change log cannot be sealed: " << error << "\n";
        return 1;
    }
    out << "Sealed " << *sealed << " entries.\n";
    return 0;
}

// The tables' entered values against what the log leads to.
int verifyValues(const model::Store& store, QTextStream& out, QTextStream& err) {
    QString error;
    const auto mismatches = model::AuditLog(store).checkValueDigests(&error);
    if (!mismatches) {
        err << "The entered values cannot be checked against the change log: " << error << "\n";
        return 1;
    }
    // Every mismatch is reported before the function returns 1. Each message ends in the closest
    // place known: the bulk write it came before, else the rows that differ, else a note that no
    // row can be named.
    for (const model::DigestMismatch& m : *mismatches) {
        err << "The entered values of " << m.table << " (" << m.fields.join(QStringLiteral(", "))
            << ") were changed behind the change log's back";
        if (m.beforeEntry)
            err << ", before the bulk write of entry " << m.beforeEntry;
        else if (!m.rows.isEmpty())
            err << ": " << m.rows.join(QStringLiteral("; ")) << " differ from what the log last gave them";
        else
            err << "; the log does not show which row";
        err << ".\n";
    }
    if (!mismatches->empty())
        return 1;
    out << "The entered values agree with the change log.\n";
    return 0;
}

// The checks run from the log outward: triggers, the chain of seals, the head given, then the
// tables' values. The values are compared only when all the others pass, since that comparison
// takes the log as its measure.
int verify(const model::Store& store, const QString& head, QTextStream& out, QTextStream& err) {
    const auto result = check(store, head, err);
    if (!result)
        return 1;
    // A trigger gone or off lets changes by without an entry, which no seal shows.
    for (const QString& trigger : store.changedTriggers())
        err << "The change log may lack changes: " << trigger << ".\n";
    // The trigger messages above do not end the run, so a broken chain is still reported beside
    // them.
    if (result->brokenEntry) {
        err << "The change log is broken at entry " << *result->brokenEntry
            << ": its seal does not follow from its columns and the entry before it; it, or an entry before it, "
               "was changed, removed or moved.\n";
        return 1;
    }
    if (!result->headFound) {
        err << "The seal given is not in the change log: entries up to it have been removed.\n";
        return 1;
    }
    // Changed triggers fail the run even when every seal holds, and the line saying that the
    // entries are intact is then not printed.
    if (!store.changedTriggers().isEmpty())
        return 1;
    out << result->entries << " entries, " << result->unsealed << " unsealed; the sealed entries are intact.\n";
    return verifyValues(store, out, err);
}

}  // namespace

int audit(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    const QString action = o.rest.value(0);
    if (action != QLatin1String("seal") && action != QLatin1String("verify") && action != QLatin1String("head"))
        return list(o, out, err);
    GivenOptions given;
    QString error;
    const auto notTaken = [&action](const QString& option) {
        return QStringLiteral("audit %1 does not take %2.").arg(action, option);
    };
    // mid(1) drops the action word. Only verify has options to read; seal and head are given an
    // empty list, so an option after them is answered with the notTaken text.
    if (!readOptions(o.rest.mid(1), action == QLatin1String("verify") ? auditVerifyOptions() : std::vector<DeclaredOption>{},
                     &given, &error, notTaken))
        return usageError(err, error, auditSealForm().usage());
    if (!given.positional.isEmpty())
        return usageError(err, QStringLiteral("Unexpected argument \"%1\" after audit %2.").arg(given.positional.first(), action),
                          auditSealForm().usage());
    const QString head = given.value(QStringLiteral("--head"));
    // Sealing writes to the log, so it alone opens the store for writing.
    auto store = openStore(o, err, action == QLatin1String("seal") ? StoreUse::Write : StoreUse::Read);
    if (!store)
        return 1;
    if (action == QLatin1String("seal"))
        return seal(*store, out, err);
    if (action == QLatin1String("verify"))
        return verify(*store, head, out, err);
    // What is left is head: the chain is checked with no seal to look for, and only the newest
    // seal in the result is used.
    const auto result = check(*store, {}, err);
    if (!result)
        return 1;
    if (result->head.isEmpty()) {
        err << "The change log has no sealed entry yet.\n";
        return 1;
    }
    out << result->head << "\n";
    return 0;
}

int exportAudit(const CommonOptions& o, QTextStream&, QTextStream& err) {
    GivenOptions given;
    if (!exportAuditForm().read(o, &given, err))
        return 2;
    QString error;
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    const QString me = model::Store::currentOsUser();
    // The right is checked here, before any file is begun, because opening the store for reading
    // is not what decides who may export.
    if (!store->hasUpdateRight(me)) {
        err << "Only a user who holds the update right may export the change log; " << me << " does not.\n";
        return 1;
    }
    model::ExportFiles files;
    const QString& dir = given.positional.first();
    // Checked before begin(), and whether or not --force is given: --force is for replacing an
    // earlier export, not the store itself.
    if (const QString target = QDir(dir).filePath(QString::fromLatin1(kExportFile));
        store->isOwnFile(target)) {
        err << target << " is the store's own file: it is not replaced.\n";
        return 1;
    }
    if (!files.begin(dir, {QString::fromLatin1(kExportFile)}, given.has(QStringLiteral("--force")), &error)) {
        err << error << "\n";
        return 1;
    }
    const auto file = files.device(0);
    QTextStream csv(file.get());
    csv.setEncoding(QStringConverter::Utf8);
    EntryWriter writer(EntryWriter::Format::Csv, csv);
    qint64 written = 0;
    const bool read = model::AuditLog(*store).forEachEntry(
        [&](const model::ChangeEntry& e) {
            writer.add(e);
            ++written;
        },
        &error);
    // The stream holds text in its own buffer, so it has to be flushed before commit(), or the end
    // of the log could be missing from the file.
    csv.flush();
    // After a failed read the function returns without commit(), so a partly read log is never
    // committed as an export.
    if (!read) {
        err << "The change log cannot be read: " << error << "\n";
        return 1;
    }
    if (!files.commit(&error)) {
        err << error << "\n";
        return 1;
    }
    // What was done, not data asked for: standard error.
    if (!o.quiet)
        err << QDir::toNativeSeparators(files.finalPath(0)) << ": " << written << " entries written.\n";
    return 0;
}

}  // namespace salary::app
