/*
 * Reads the command line in two passes and opens stores for the commands. parseCommonOptions takes
 * out the options every command shares and leaves the other words, in order, in rest; readOptions,
 * mostly by way of CommandForm::read, then checks rest against what the command declares. The same
 * declarations give the usage line and the option help. openStore and openStoreToFill tell err why
 * a store cannot be had and return null, so a caller needs only to return its status.
 */
#include "options.h"

#include "program_settings.h"

#include "model/store.h"
#include "model/store_location.h"

#include <algorithm>

namespace salary::app {
bool parseCommonOptions(const QStringList& args, CommonOptions* out, QString* error) {
    // The environment gives the starting value, which a later --as-of replaces.
    QString asOf = qEnvironmentVariable("SALARY_AS_OF");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next word whatever it looks like and moves i past it, so the loop does not
        // read the value as an option.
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
            // Not refused yet, as the command's own options are unknown here. "apply --dry-run
            // --db x.sqlite" leaves "apply --dry-run" in rest. An option's value counts as
            // positional here, but in rest it still stands right after its option, where
            // readOptions looks for it.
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
    // Only a --db on the command line is checked here; a value of blanks counts as empty.
    if (out->storeGiven && out->storeLocation.trimmed().isEmpty()) {
        *error = QStringLiteral("--db needs a store, not an empty value.");
        return false;
    }
    // An empty value leaves asOf unset, so an empty --as-of sets SALARY_AS_OF aside. A day that
    // does not exist, such as 2023-02-30, is refused.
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

QString optionUsage(const DeclaredOption& option) {
    return option.value.isEmpty() ? option.name : option.name + ' ' + option.value;
}

QString optionsHelp(const std::vector<DeclaredOption>& options) {
    // As the program's --help: the option, then what it does from column 22, in lines
    // of at most 80 characters.
    constexpr qsizetype kIndent = 22, kWidth = 80;
    QString text = QStringLiteral("Options:\n");
    for (const DeclaredOption& o : options) {
        QString line = QStringLiteral("  ") + optionUsage(o);
        // "  --as-of YYYY-MM-DD" is exactly 20 characters and keeps its help beside it; one
        // character more puts the option on a line of its own.
        if (line.size() > kIndent - 2) {  // no room beside it
            text += line + '\n';
            line.clear();
        }
        for (const QString& word : o.help.split(' ', Qt::SkipEmptyParts)) {
            // The first test keeps an option from being parted from the first word of its help.
            // The second counts the space: a line of 70 takes a word of 9 (70 + 1 + 9 = 80), but
            // not one of 10.
            if (line.size() >= kIndent - 1 && line.size() + 1 + word.size() > kWidth) {
                text += line + '\n';
                line.clear();
            }
            // The first word of a line is padded to 21 characters and a space, so it starts at
            // column 22; later words get just the space.
            line = line.leftJustified(line.size() < kIndent - 1 ? kIndent - 1 : line.size()) + ' ' + word;
        }
        text += line + '\n';
    }
    return text;
}

// Empty both for an option not given and for one given an empty value.
QString GivenOptions::value(const QString& option) const {
    const auto found = values.find(option);
    return found == values.end() ? QString() : found->second;
}

namespace {

const QStringList& sharedValued() {
    static const QStringList options = {"--db", "--as-of"};
    return options;
}

}  // namespace

// Must name the same options as parseCommonOptions takes: readOptions relies on it to let them
// pass, and the command help to list them last.
bool isSharedOption(const QString& option) {
    static const QStringList flags = {"--help", "-h", "--quiet", "-q", "--verbose", "-v"};
    return sharedValued().contains(option) || flags.contains(option);
}

bool readOptions(const QStringList& args, const std::vector<DeclaredOption>& declared, GivenOptions* out,
                 QString* error, const std::function<QString(const QString&)>& unknown) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto own = std::find_if(declared.begin(), declared.end(), [&](const DeclaredOption& o) { return o.name == a; });
        const bool shared = isSharedOption(a);
        // Shared options are judged first, so a declaration of the same name does not change how
        // they are read. For the command's own, an empty value text in the declaration means a
        // flag.
        const bool takesValue = shared ? sharedValued().contains(a) : own != declared.end() && !own->value.isEmpty();
        if (takesValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            // Of a shared option only the name is noted, not the value, which parseCommonOptions
            // has the task of reading. A command's own valued option may come once only, as a
            // second value would contradict the first.
            const QString& value = args[++i];
            if (shared)
                out->shared << a;
            else if (!out->values.emplace(a, value).second) {
                *error = QStringLiteral("%1 is given twice.").arg(a);
                return false;
            }
        } else if (shared) {
            out->shared << a;
        } else if (own != declared.end()) {
            // Repeating a flag changes nothing, so it is kept once and is no error.
            if (!out->flags.contains(a))
                out->flags << a;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = unknown ? unknown(a) : QStringLiteral("Unknown option %1.").arg(a);
            return false;
        } else {
            // Words with a single dash that are not shared options land here too;
            // CommandForm::read then counts them as arguments.
            out->positional << a;
        }
    }
    for (auto o = declared.begin(); o != declared.end(); ++o) {
        if (o->oneOf.isEmpty() || !out->has(o->name))
            continue;
        // Searching only behind o finds each pair once, in declared order. If the first and third
        // of three alternatives are given, the message names these two.
        const auto other = std::find_if(o + 1, declared.end(),
                                        [&](const DeclaredOption& p) { return p.oneOf == o->oneOf && out->has(p.name); });
        if (other != declared.end()) {
            *error = QStringLiteral("Give %1 or %2, not both.").arg(o->name, other->name);
            return false;
        }
    }
    return true;
}

QString CommandForm::usage() const {
    QStringList words = {QLatin1String(name)};
    if (!choices.isEmpty())
        words << choices;
    words << arguments;
    // The options of one oneOf together, where the first of them is declared.
    QStringList shown;
    for (const DeclaredOption& o : options) {
        // An option the choices show already is not shown again: (DIR | --xlsx FILE).
        if (choices.contains(optionUsage(o)))
            continue;
        if (o.oneOf.isEmpty()) {
            words << '[' + optionUsage(o) + ']';
        } else if (!shown.contains(o.oneOf)) {
            shown << o.oneOf;
            QStringList alike;
            // Gathers the whole group at its first member, so "--a X" and "--b" with the same
            // oneOf show as "[--a X | --b]"; shown keeps the later members from repeating it.
            for (const DeclaredOption& p : options)
                if (p.oneOf == o.oneOf)
                    alike << optionUsage(p);
            words << '[' + alike.join(QStringLiteral(" | ")) + ']';
        }
    }
    if (asOf)
        words << QStringLiteral("[--as-of YYYY-MM-DD]");
    if (store == Store::Optional)
        words << QStringLiteral("[--db PATH]");
    else if (store == Store::Target)
        words << QStringLiteral("--db TARGET");
    return words.join(' ');
}

// read goes by options and not by this longer list, so what is added here does not change what the
// command accepts.
std::vector<DeclaredOption> CommandForm::helpOptions() const {
    std::vector<DeclaredOption> all = options;
    if (asOf)
        all.push_back({"--as-of", "YYYY-MM-DD", "take this day as today (or $SALARY_AS_OF)"});
    if (store == Store::Optional)
        all.push_back({"--db", "PATH", "the store (salary --help tells which is taken without it)"});
    else if (store == Store::Target)
        all.push_back({"--db", "TARGET", "where the new store is made: an SQLite file or a PostgreSQL address"});
    return all;
}

bool CommandForm::read(const CommonOptions& o, GivenOptions* given, QString* error) const {
    if (!readOptions(o.rest, options, given, error))
        return false;
    // Choices may allow different numbers of words, so their check is left to the caller.
    if (!choices.isEmpty())
        return true;
    const qsizetype count = given->positional.size(), most = arguments.size();
    if (count > most) {
        // With the one argument DIR and the words "a b", count is 2 and most is 1, so the word at
        // index 1 is reported: unexpected argument "b" after DIR.
        const QString& extra = given->positional.at(most);
        *error = most == 0 ? QStringLiteral("Unexpected argument \"%1\": the command takes none.").arg(extra)
                           : QStringLiteral("Unexpected argument \"%1\" after %2.").arg(extra, arguments.join(' '));
        return false;
    }
    if (count < most) {
        *error = QStringLiteral("%1 is missing.").arg(arguments.mid(count).join(' '));
        return false;
    }
    return true;
}

// Writes the reason and the usage itself; on false the caller has only to return 2.
bool CommandForm::read(const CommonOptions& o, GivenOptions* given, QTextStream& err) const {
    QString error;
    if (read(o, given, &error))
        return true;
    usageError(err, error, usage());
    return false;
}

// Returns the usage status so that a caller can end with it in one statement. An empty why prints
// the usage alone.
int usageError(QTextStream& err, const QString& why, const QString& usage) {
    if (!why.isEmpty())
        err << why << "\n";
    err << "Usage: salary " << usage << "\n";
    return 2;
}

}  // namespace salary::app

namespace salary::app {

namespace {

// Writes at most one note and refuses nothing: a store that cannot be changed is still handed to
// the caller. The standby case is tested first, to get its own wording even if the store also
// counts as read-only.
void tellReadOnly(const model::Store& store, const CommonOptions& o, QTextStream& err) {
    QString ignored;
    const auto where = model::parseStoreLocation(o.storeLocation, &ignored);
    const QString shown = where ? where->display : o.storeLocation;
    if (store.isFollowingCopy())
        err << "The store " << shown
            << " is a read-only copy on a standby server: it can be viewed and exported, not changed.\n";
    else if (store.isReadOnly())
        err << "The store " << shown << " is read-only: it can be viewed and exported, not changed.\n";
    else if (const QString why = store.whyNoChanges(); !why.isEmpty())
        err << why << "\n";
}

model::OpenRules rulesFor(StoreUse use, QTextStream& err) {
    model::OpenRules rules;
    rules.mayUpgrade = use == StoreUse::Write;
    // Holds err by reference, so the stream must outlive the use of these rules. The flush shows
    // the message at once, before the work it announces is over.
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
    // Only a store that is absent may be made. One that is there but failed to open keeps its
    // error, told below.
    if (!store && absent) {
        // Asked before a folder or store is made, so a refusal leaves nothing behind. Nothing is
        // written here in that case: canBringIn has to tell the reason itself.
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
