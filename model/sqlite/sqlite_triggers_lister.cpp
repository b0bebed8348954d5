// Writes the triggers a new store of this layout gets as C++ source for the engine:
// run by the build, so that the check at open compares with the steps' own text and
// no program runs the steps again to learn it.
#include "sqlite_engine.h"

#include "model/upgrade_steps.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

using namespace salary::model;

namespace {

// A C++ string literal of the text's UTF-8: a byte other than printable ASCII as a
// three-digit octal escape, which no following digit can lengthen.
QByteArray literal(const QString& text) {
    QByteArray out("\"");
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        }
    }
    return out + '"';
}

QByteArray source(const sqlite::StoredTriggers& triggers) {
    QByteArray text = "// Written by sqlite_triggers_lister from the upgrade steps at build time.\n"
                      "#include \"sqlite_triggers_as_made.h\"\n\n"
                      "namespace salary::model::sqlite {\n"
                      "namespace {\n\n"
                      "constexpr MadeTrigger kListed[] = {\n";
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it)
        text += "    {" + literal(it.key()) + ", " + literal(it->table) + ",\n     " + literal(it->sql) + "},\n";
    return text + "};\n\n"
                  "}  // namespace\n\n"
                  "TriggersAsMade listedTriggers() { return {" +
           QByteArray::number(currentSchemaVersion()) +
           ", kListed}; }\n\n"
           "}  // namespace salary::model::sqlite\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sqlite_triggers_lister OUTPUT.cpp\n");
        return 2;
    }
    // The engine of the store made in memory: it is asked to check none.
    const sqlite::SqliteEngine engine{{}};
    QString error;
    const auto triggers = sqlite::triggersOfNewStore(engine, &error);
    if (triggers && triggers->isEmpty())
        error = QStringLiteral("the steps made no trigger");
    if (triggers && !triggers->isEmpty()) {
        const QByteArray text = source(*triggers);
        QSaveFile out(QString::fromLocal8Bit(argv[1]));
        if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit())
            return 0;
        error = out.errorString();
    }
    std::fprintf(stderr, "sqlite_triggers_lister: %s\n", qUtf8Printable(error));
    return 1;
}
