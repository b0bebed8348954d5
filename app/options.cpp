#include "options.h"

#include "program_settings.h"

#include "model/store.h"

#include <algorithm>

namespace salary::app {
namespace {

bool onlyKnownFlags(const CommonOptions& o, const QStringList& known, QString* error) {
    for (const QString& f : o.flags)
        if (!known.contains(f)) {
            *error = QStringLiteral("Unknown option %1.").arg(f);
            return false;
        }
    return true;
}

}  // namespace

bool parseCommonOptions(const QStringList& args, CommonOptions* out, QString* error) {
    QString asOf = qEnvironmentVariable("SALARY_AS_OF");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto takeValue = [&](QString* into) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            *into = args[++i];
            return true;
        };
        if (a == QLatin1String("--db")) {
            if (!takeValue(&out->storeLocation))
                return false;
            out->storeGiven = true;
        } else if (a == QLatin1String("--as-of")) {
            if (!takeValue(&asOf))
                return false;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out->help = true;
        } else if (a == QLatin1String("--quiet") || a == QLatin1String("-q")) {
            out->quiet = true;
        } else if (a == QLatin1String("--verbose") || a == QLatin1String("-v")) {
            out->verbose = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            out->flags << a;
            out->rest << a;
        } else {
            out->positional << a;
            out->rest << a;
        }
    }
    if (out->quiet && out->verbose) {
        *error = QStringLiteral("Give --quiet or --verbose, not both.");
        return false;
    }
    if (out->storeGiven && out->storeLocation.trimmed().isEmpty()) {
        *error = QStringLiteral("--db needs a store, not an empty value.");
        return false;
    }
    if (!asOf.isEmpty()) {
        const QDate d = QDate::fromString(asOf, Qt::ISODate);
        if (!d.isValid()) {
            *error = QStringLiteral("--as-of expects a date as YYYY-MM-DD, not \"%1\".").arg(asOf);
            return false;
        }
        out->asOf = d;
    }
    return true;
}

bool argumentsFit(const CommonOptions& o, const QStringList& knownFlags, qsizetype least, qsizetype most,
                  const QStringList& names, QString* error) {
    if (!onlyKnownFlags(o, knownFlags, error))
        return false;
    if (o.positional.size() > most) {
        const QString extra = o.positional.at(most);
        *error = most == 0 ? QStringLiteral("Unexpected argument \"%1\": the command takes none.").arg(extra)
                           : QStringLiteral("Unexpected argument \"%1\" after %2.").arg(extra, names.mid(0, most).join(' '));
        return false;
    }
    if (o.positional.size() < least) {
        *error = QStringLiteral("%1 is missing.").arg(names.mid(o.positional.size(), least - o.positional.size()).join(' '));
        return false;
    }
    return true;
}

QString optionUsage(const OptionSpec& option) {
    return option.value.isEmpty() ? option.name : option.name + ' ' + option.value;
}

QString optionsHelp(const std::vector<OptionSpec>& options) {
    // As the program's --help: the option, then what it does from column 22, in lines
    // of at most 80 characters.
    constexpr qsizetype kIndent = 22, kWidth = 80;
    QString text = QStringLiteral("Options:\n");
    for (const OptionSpec& o : options) {
        QString line = QStringLiteral("  ") + optionUsage(o);
        if (line.size() > kIndent - 2) {  // no room beside it
            text += line + '\n';
            line.clear();
        }
        for (const QString& word : o.help.split(' ', Qt::SkipEmptyParts)) {
            if (line.size() >= kIndent - 1 && line.size() + 1 + word.size() > kWidth) {
                text += line + '\n';
                line.clear();
            }
            line = line.leftJustified(line.size() < kIndent - 1 ? kIndent - 1 : line.size()) + ' ' + word;
        }
        text += line + '\n';
    }
    return text;
}

QString GivenOptions::value(const QString& option) const {
    const auto found = values.find(option);
    return found == values.end() ? QString() : found->second;
}

bool readOptions(const QStringList& args, const std::vector<OptionSpec>& declared, GivenOptions* out,
                 QString* error, const std::function<QString(const QString&)>& unknown) {
    static const QStringList sharedValued = {"--db", "--as-of"};
    static const QStringList sharedFlags = {"--help", "-h", "--quiet", "-q", "--verbose", "-v"};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto spec = std::find_if(declared.begin(), declared.end(), [&](const OptionSpec& o) { return o.name == a; });
        const bool shared = sharedValued.contains(a) || sharedFlags.contains(a);
        const bool takesValue = shared ? sharedValued.contains(a) : spec != declared.end() && !spec->value.isEmpty();
        if (takesValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            const QString& value = args[++i];
            if (shared)
                out->shared << a;
            else if (!out->values.emplace(a, value).second) {
                *error = QStringLiteral("%1 is given twice.").arg(a);
                return false;
            }
        } else if (shared) {
            out->shared << a;
        } else if (spec != declared.end()) {
            if (!out->flags.contains(a))
                out->flags << a;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = unknown ? unknown(a) : QStringLiteral("Unknown option %1.").arg(a);
            return false;
        } else {
            out->positional << a;
        }
    }
    return true;
}

int usageError(QTextStream& err, const QString& why, const QString& usage) {
    if (!why.isEmpty())
        err << why << "\n";
    err << "Usage: salary " << usage << "\n";
    return 2;
}

}  // namespace salary::app

namespace salary::app {

namespace {

void tellReadOnly(const model::Store& store, const CommonOptions& o, QTextStream& err) {
    if (store.isReadOnly())
        err << "The store " << o.storeLocation << " is read-only: it can be viewed and exported, not changed.\n";
    if (const QString why = store.whyNoChanges(); !why.isEmpty())
        err << why << "\n";
}

model::OpenRules rulesFor(StoreUse use, QTextStream& err) {
    model::OpenRules rules;
    rules.mayUpgrade = use == StoreUse::Write;
    rules.tell = [&err](const QString& what) {
        err << what << "\n";
        err.flush();
    };
    return rules;
}

}  // namespace

std::unique_ptr<model::Store> openStore(const CommonOptions& o, QTextStream& err, StoreUse use) {
    QString error;
    bool absent = false;
    auto store = model::Store::openExisting(o.storeLocation, &error, &absent, rulesFor(use, err));
    if (!store) {
        err << error << (absent ? " salary init creates one there." : "") << "\n";
        return nullptr;
    }
    tellReadOnly(*store, o, err);
    return store;
}

std::unique_ptr<model::Store> openStoreToFill(const CommonOptions& o, QTextStream& err,
                                              const std::function<bool()>& canBringIn) {
    QString error;
    bool absent = false;
    const model::OpenRules rules = rulesFor(StoreUse::Write, err);
    auto store = model::Store::openExisting(o.storeLocation, &error, &absent, rules);
    if (!store && absent) {
        if (!canBringIn())
            return nullptr;
        if (makeStandardStoreFolder(o, &error))
            store = model::Store::open(o.storeLocation, &error, rules);
    }
    if (!store) {
        err << error << "\n";
        return nullptr;
    }
    tellReadOnly(*store, o, err);
    return store;
}

}  // namespace salary::app
