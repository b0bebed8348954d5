/*
 * Reads the command line, picks a command or the window, and turns the outcome into the exit
 * status. run looks for a command in the first word only, lets parseCommonOptions take out the
 * shared options, and answers help and version requests before settings are read or a store is
 * opened. After that settle applies the settings, and the command runs here or in its part;
 * without a command the window opens. main owns the output streams and has the last word on the
 * status, since a failed write may show only at the final flush.
 */
#include "commands.h"
#include "parts.h"
#include "program_settings.h"
#include "program_version.h"
#include "standard_output.h"

#include "model/change_log.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <csignal>

namespace {

using salary::app::Command;
using salary::app::CommonOptions;
namespace model = salary::model;

std::vector<Command> allCommands() {
    std::vector<Command> all;
    // The order of the groups is the order of the commands in the help. Where entries share a
    // name, run takes the first of them.
    for (auto group : {salary::app::initCommands(), salary::app::accessCommands(), salary::app::calculationCommands(),
                        salary::app::exchangeCommands(), salary::app::infoCommands(),
                        salary::app::auditCommands(), salary::app::reportCommands(),
                        salary::app::backupCommands(), salary::app::increaseCommands(),
                        salary::app::scheduleCommands()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// The text in lines of at most width characters, each indented by two spaces.
QString wrapped(const QString& text, int width) {
    const QString indent(2, ' ');
    QString result, line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        // The sum is the indent, the line so far, a space and the new word. At width 78, a line of
        // 70 characters still takes a word of 5 (2 + 70 + 1 + 5 = 78), but one of 6 starts a new
        // line. A word too long for a line stands alone and is not cut.
        if (!line.isEmpty() && indent.size() + line.size() + 1 + word.size() > width) {
            result += indent + line + '\n';
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    return result + indent + line;
}

void printHelp(QTextStream& out, const std::vector<Command>& commands) {
    out << "Usage: salary [--db PATH] [--as-of YYYY-MM-DD] [--demo]\n"
           "  or:  salary COMMAND [options]\n"
           "  or:  salary help [COMMAND]\n\n"
           "Without a command, opens the salary viewing form.\n\n"
           "Options:\n"
           "  --db PATH          the store: an SQLite file, or a PostgreSQL address as libpq\n"
           "                     reads it: postgresql://user@host:port/dbname,\n"
           "                     postgresql:///dbname (the local server's socket),\n"
           "                     ?host=/socket/folder, ?service=NAME, and other libpq\n"
           "                     parameters. Without --db: $SALARY_DB, else db= of the\n"
           "                     settings files, else $XDG_DATA_HOME/salary/salary.sqlite\n"
           "                     (a salary.sqlite in the working folder, or for the\n"
           "                     window one in the home folder, is still taken, with a\n"
           "                     note)\n"
           "  --as-of YYYY-MM-DD\n"
           "                     take this day as today (or $SALARY_AS_OF)\n"
           "  --demo             open the demo store salary-demo.sqlite, created when absent\n"
           "  -q, --quiet        tell errors only: no progress, notes or summary\n"
           "  -v, --verbose      tell what the logging categories salary.store and\n"
           "                     salary.library log, too\n"
           "  -V, --version      the program's version\n"
           "  -h, --help         this text\n\n"
           "Commands:\n";
    for (const Command& c : commands) {
        const QString& usage = c.usage;
        // Usages of up to 44 characters share a line with their summary. leftJustified does not
        // cut a longer one, so the summary then moves to the next line, behind 46 spaces (the
        // indent of 2 and the 44), and all summaries start in the same column.
        out << "  " << usage.leftJustified(44);
        if (usage.size() > 44)
            out << "\n" << QString(46, ' ');
        out << " " << c.summary << "\n";
    }
    out << "\nImport and export:\n" << wrapped(salary::app::exchangeCommandsHelp(), 78) << "\n";
    out << "\nEnvironment:\n"
           "  SALARY_DB          the store when there is no --db\n"
           "  SALARY_AS_OF       the day taken as today when there is no --as-of\n"
           "  SALARY_LOCALE      the locale of numbers, amounts and dates (default: locale=\n"
           "                     of the settings files, else the system's), e.g. en_US\n"
           "  SALARY_ALIAS_VOR   the folder of the shared-variable library VarLib (default:\n"
           "                     the one installed with the program)\n"
           "  XDG_CONFIG_HOME, XDG_DATA_HOME\n"
           "                     the folders of the user's settings file and of the\n"
           "                     standard store (default ~/.config, ~/.local/share)\n"
           "\nFiles:\n"
           "  /etc/salary/salary.conf\n"
           "                     the settings of every user of the machine: db= the store,\n"
           "                     locale= the locale, below --db and the environment\n"
           "  $XDG_CONFIG_HOME/salary/salary.conf\n"
           "                     the user's own settings, over the machine's; neither may\n"
           "                     hold a password (it belongs in ~/.pgpass)\n"
           "  $XDG_DATA_HOME/salary/salary.sqlite\n"
           "                     the store when nothing names one\n"
           "\nExit status:\n"
           "  0  done\n"
           "  1  nothing done: refused, or failed, with the reason on standard error\n"
           "  2  a usage error: an option or argument the command does not take, named\n"
           "  3  done in part: an import that refused some rows, listed\n";
}

// The settings files and the environment, applied: the store, the locale, the logging
// categories; the note of a store taken from an older place. False after telling err
// why the settings cannot be used.
bool settle(CommonOptions* options, salary::app::StoreUser who, QTextStream& err) {
    QString error;
    // Comes first, as the locale and the store note used below may be set by it.
    if (!salary::app::applySettings(options, who, &error)) {
        err << error << "\n";
        return false;
    }
    if (!options->locale.isEmpty())
        QLocale::setDefault(QLocale(options->locale));
    // parseCommonOptions has refused --quiet together with --verbose, so the order of these tests
    // does not matter. The quiet rule silences warnings only; critical messages of these
    // categories still appear.
    if (options->verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("salary.*=true"));
    else if (options->quiet)
        QLoggingCategory::setFilterRules(QStringLiteral("salary.*.warning=false"));
    // Qt::endl flushes, so the note is on the terminal before the command starts its work.
    if (!options->storeNote.isEmpty() && !options->quiet)
        err << options->storeNote << Qt::endl;
    return true;
}

// Stores record it as the version that created or upgraded them.
QString versionText() {
    const QString commit = salary::app::programCommit();
    return salary::app::programVersion() + (commit.isEmpty() ? QString() : QStringLiteral(" (git %1)").arg(commit));
}

int run(int& argc, char** argv, QTextStream& out, QTextStream& err) {
    // A closed pipe on standard output is a write that fails, and the command says so.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const auto commands = allCommands();

    // "salary help [COMMAND]" is "salary [COMMAND] --help".
    if (!args.isEmpty() && args.first() == QLatin1String("help")) {
        // The words are turned round: "help info" becomes "info --help", and "help" alone becomes
        // "--help", so one path below serves both spellings.
        args.removeFirst();
        if (args.size() > 1) {
            err << "help takes at most one command, not " << args.mid(1).join(' ') << ".\nTry salary --help.\n";
            return 2;
        }
        args << QStringLiteral("--help");
    }
    // Only the first word can name a command. In "--db x.sqlite info" none is found, info ends up
    // among the positional words, and the call is refused further down as an unknown command or
    // option.
    const Command* command = nullptr;
    if (!args.isEmpty())
        for (const Command& c : commands)
            if (!command && args.first() == QLatin1String(c.name))
                command = &c;
    // Taken only when it is the sole argument. Beside other words it goes on to
    // parseCommonOptions, which has no case for it, and is not answered with the version.
    if (!command && args.size() == 1 && (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-V"))) {
        out << "salary " << versionText() << "\n";
        return 0;
    }
    // removeAll also takes the word out of args; left there, it would count as an unknown flag
    // below. With a command it stays in, for the command's own reading of its options to judge.
    const bool demo = !command && args.removeAll(QStringLiteral("--demo")) > 0;
    if (command)
        args.removeFirst();

    CommonOptions options;
    QString error;
    if (!salary::app::parseCommonOptions(args, &options, &error)) {
        err << error << "\nTry salary " << (command ? QString::fromLatin1(command->name) + ' ' : QString()) << "--help.\n";
        return 2;
    }
    if (options.help && !command) {
        // "salary help nosuch" arrives here as "nosuch --help": no command matched, so nosuch is
        // left as a positional word and is named in the message.
        if (!options.positional.isEmpty()) {
            err << "There is no command " << options.positional.first() << ".\nTry salary --help.\n";
            return 2;
        }
        printHelp(out, commands);
        return 0;
    }
    if (command) {
        if (options.help) {
            // A command may have several forms, one entry each, and their options.
            std::vector<salary::app::DeclaredOption> taken;
            // Entries are compared by name, so each form of the command prints its usage and
            // summary. An option that several forms declare is listed once, with the help text of
            // the first.
            for (const Command& c : commands)
                if (QLatin1String(c.name) == QLatin1String(command->name)) {
                    out << "Usage: salary " << c.usage << "\n" << c.summary << "\n";
                    for (const salary::app::DeclaredOption& o : c.options)
                        if (std::none_of(taken.begin(), taken.end(), [&](const auto& k) { return k.name == o.name; }))
                            taken.push_back(o);
                }
            // The command's own options first, then those every command shares.
            std::stable_partition(taken.begin(), taken.end(),
                                  [](const auto& o) { return !salary::app::isSharedOption(o.name); });
            if (!taken.empty())
                out << "\n" << salary::app::optionsHelp(taken);
            return 0;
        }
        // A command that does not use the store skips the settings altogether, so an unusable
        // settings file cannot stop it.
        if (command->usesStore && !settle(&options, salary::app::StoreUser::Command, err))
            return 1;
        model::setDefaultChangeSource(QString::fromLatin1(command->name));
        // No application object is made here for a command that runs in a part: the exchange
        // part's entry builds its own from argc and argv, and Qt allows only one at a time.
        if (command->part)
            return salary::app::runInPart(salary::app::partFor(*command, argc, argv), argc, argv, command->name, options,
                                          out, err);
        QCoreApplication app(argc, argv);
        return command->run(options, out, err);
    }
    // The window takes no words of its own, so whatever parseCommonOptions did not recognise is an
    // error here. A command judges its leftovers itself.
    if (!options.positional.isEmpty() || !options.flags.isEmpty()) {
        err << "Unknown command or option: " << (options.positional + options.flags).join(' ') << "\nTry salary --help.\n";
        return 2;
    }
    // Must come before settle, so that the settings are applied to options that already name a
    // store.
    if (demo && !options.storeGiven) {
        // The demo store is filled when it is first made: never a store named elsewhere.
        options.storeLocation = QStringLiteral("salary-demo.sqlite");
        options.storeGiven = true;
    }
    if (!settle(&options, salary::app::StoreUser::Window, err))
        return 1;
    // The window makes its store on first use.
    if (!salary::app::makeStandardStoreFolder(options, &error)) {
        err << error << "\n";
        return 1;
    }
    // No command reaches this line, so the window runs with the default action for a closed pipe
    // again.
    std::signal(SIGPIPE, SIG_DFL);
    return salary::app::runWindow(argc, argv, options, demo, err);
}

}  // namespace

int main(int argc, char** argv) {
    // Done before run, since a command may open a store there. The setter is static and needs no
    // application object.
    QCoreApplication::setApplicationVersion(versionText());
    salary::app::StandardOutput output;
    QTextStream out(&output);
    QTextStream err(stderr);
    const int code = run(argc, argv, out, err);
    // Text may still sit in the stream's buffer, so a full disk or a closed pipe can show only
    // now; failure() must be read after this.
    out.flush();
    if (!output.failure().isEmpty()) {
        err << "Cannot write to standard output: " << output.failure() << "\n";
        // A failed write turns success into 1 but does not hide a status that already tells more:
        // a 3 for a partly done import stays 3.
        return code == 0 ? 1 : code;
    }
    return code;
}
