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

constexpr const char* kExportFile = "SALARY_CHANGE_LOG.csv";

int usage(QTextStream& err, const QString& error, const char* text) {
    if (!error.isEmpty())
        err << error << "\n";
    err << "Usage: salary " << text << "\n";
    return 2;
}

struct ListingOptions {
    model::ChangeFilter filter;
    using Format = EntryWriter::Format;
    Format format = Format::Table;
};

std::optional<ListingOptions> parseListing(const QStringList& args, QString* error) {
    ListingOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return std::nullopt;
            }
            return args[++i];
        };
        const auto day = [&](std::optional<QDate>* into) {
            const auto text = value();
            if (!text)
                return false;
            *into = QDate::fromString(*text, Qt::ISODate);
            if (!into->value().isValid()) {
                *error = QStringLiteral("%1 expects a date as YYYY-MM-DD, not \"%2\".").arg(a, *text);
                return false;
            }
            return true;
        };
        if (a == QLatin1String("--employee") || a == QLatin1String("--table")) {
            const auto text = value();
            if (!text)
                return std::nullopt;
            (a == QLatin1String("--employee") ? o.filter.employee : o.filter.table) = *text;
        } else if (a == QLatin1String("--since")) {
            if (!day(&o.filter.since))
                return std::nullopt;
        } else if (a == QLatin1String("--until")) {
            if (!day(&o.filter.until))
                return std::nullopt;
        } else if (a == QLatin1String("--json") || a == QLatin1String("--csv")) {
            if (o.format != ListingOptions::Format::Table) {
                *error = QStringLiteral("Give --json or --csv, not both.");
                return std::nullopt;
            }
            o.format = a == QLatin1String("--json") ? ListingOptions::Format::Json : ListingOptions::Format::Csv;
        } else {
            *error = QStringLiteral("Unknown argument %1.").arg(a);
            return std::nullopt;
        }
    }
    return o;
}

int list(const CommonOptions& o, QTextStream& out, QTextStream& err) {
    QString error;
    const auto listing = parseListing(o.rest, &error);
    if (!listing)
        return usage(err, error, kAuditUsage);
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    EntryWriter writer(listing->format, out);
    if (!model::forEachChange(*store, listing->filter, [&writer](const model::ChangeEntry& e) { writer.add(e); },
                              &error)) {
        err << "The change log cannot be read: " << error << "\n";
        return 1;
    }
    writer.finish();
    return 0;
}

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

int verify(const model::Store& store, const QString& head, QTextStream& out, QTextStream& err) {
    const auto result = check(store, head, err);
    if (!result)
        return 1;
    // A trigger gone or off lets changes by without an entry, which no seal shows.
    for (const QString& trigger : store.changedTriggers())
        err << "The change log may lack changes: " << trigger << ".\n";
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
    QString head;
    const QStringList args = o.rest.mid(1);
    if (action == QLatin1String("verify") && args.size() == 2 && args[0] == QLatin1String("--head"))
        head = args[1];
    else if (action == QLatin1String("verify") && args == QStringList{QStringLiteral("--head")})
        return usage(err, QStringLiteral("--head needs a value."), kSealUsage);
    else if (!args.isEmpty())
        return usage(err,
                     args.first().startsWith(QLatin1String("--"))
                         ? QStringLiteral("audit %1 does not take %2.").arg(action, args.first())
                         : QStringLiteral("Unexpected argument \"%1\" after audit %2.").arg(args.first(), action),
                     kSealUsage);
    auto store = openStore(o, err, action == QLatin1String("seal") ? StoreUse::Write : StoreUse::Read);
    if (!store)
        return 1;
    if (action == QLatin1String("seal"))
        return seal(*store, out, err);
    if (action == QLatin1String("verify"))
        return verify(*store, head, out, err);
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
    QString error;
    if (!argumentsFit(o, {QStringLiteral("--force")}, 1, 1, {QStringLiteral("DIR")}, &error))
        return usage(err, error, kExportUsage);
    auto store = openStore(o, err, StoreUse::Read);
    if (!store)
        return 1;
    const QString me = model::Store::currentOsUser();
    if (!store->hasUpdateRight(me)) {
        err << "Only a user who holds the update right may export the change log; " << me << " does not.\n";
        return 1;
    }
    model::ExportFiles files;
    if (const QString target = QDir(o.positional.first()).filePath(QString::fromLatin1(kExportFile));
        store->isOwnFile(target)) {
        err << target << " is the store's own file: it is not replaced.\n";
        return 1;
    }
    if (!files.begin(o.positional.first(), {QString::fromLatin1(kExportFile)}, o.flags.contains(QStringLiteral("--force")),
                     &error)) {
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
    csv.flush();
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
