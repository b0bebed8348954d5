#include "commands.h"
#include "gui.h"

#include "model/change_log.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using salary::app::Command;
using salary::app::CommonOptions;
namespace model = salary::model;

std::vector<Command> allCommands() {
    std::vector<Command> all;
    for (auto group : {salary::app::accessCommands(), salary::app::calculationCommands(),
                        salary::app::exchangeCommands(), salary::app::auditCommands()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

QString wrapped(const QString& text, int width) {
    QString result, line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            result += line + '\n';
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    return result + line;
}

void printHelp(QTextStream& out, const std::vector<Command>& commands) {
    out << "Usage: salary [--db PATH] [--as-of YYYY-MM-DD] [--demo]\n"
           "       salary COMMAND [options]\n\n"
           "Without a command, opens the salary viewing form.\n\n"
           "Options:\n"
           "  --db PATH          the store: an SQLite file (default salary.sqlite, or\n"
           "                     $SALARY_DB), or postgresql://user@host:port/dbname\n"
           "  --as-of YYYY-MM-DD take this day as today (or $SALARY_AS_OF)\n"
           "  --demo             open the demo store salary-demo.sqlite, created when absent\n"
           "  --help             this text\n\n"
           "Commands:\n";
    for (const Command& c : commands) {
        const QString usage = QString::fromLatin1(c.usage);
        out << "  " << usage.leftJustified(44);
        if (usage.size() > 44)
            out << "\n" << QString(46, ' ');
        out << " " << c.summary << "\n";
    }
    out << "\nImport and export:\n" << wrapped(salary::app::exchangeCommandsHelp(), 78) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Stores record the version that created and last upgraded them.
    QCoreApplication::setApplicationVersion(QStringLiteral(SALARY_VERSION));
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const auto commands = allCommands();
    QTextStream out(stdout);
    QTextStream err(stderr);

    const Command* command = nullptr;
    if (!args.isEmpty())
        for (const Command& c : commands)
            if (!command && args.first() == QLatin1String(c.name))
                command = &c;
    const bool demo = !command && args.removeAll(QStringLiteral("--demo")) > 0;
    if (command)
        args.removeFirst();

    CommonOptions options;
    QString error;
    if (!salary::app::parseCommonOptions(args, demo ? QStringLiteral("salary-demo.sqlite") : QStringLiteral("salary.sqlite"),
                                         &options, &error)) {
        err << error << "\n";
        return 2;
    }
    if (options.help && !command) {
        printHelp(out, commands);
        return 0;
    }
    if (command) {
        if (options.help) {
            // A command may have several forms, one entry each.
            for (const Command& c : commands)
                if (QLatin1String(c.name) == QLatin1String(command->name))
                    out << "Usage: salary " << c.usage << "\n" << c.summary << "\n";
            return 0;
        }
        QCoreApplication app(argc, argv);
        model::setDefaultChangeSource(QString::fromLatin1(command->name));
        return command->run(options, out, err);
    }
    if (!options.positional.isEmpty() || !options.flags.isEmpty()) {
        err << "Unknown command or option: " << (options.positional + options.flags).join(' ') << "\nTry salary --help.\n";
        return 2;
    }
    return salary::app::runForms(argc, argv, options, demo);
}
