#include "parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace salary::app {
namespace {

// The folder of the program's own libraries, found from the executable's own path as
// the form modules are, never from the environment or the working folder: whatever
// lies there is loaded and run. There is no QCoreApplication yet, so the path comes
// from the kernel rather than from applicationDirPath().
QString libraryFolder() {
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(QFileInfo(program).dir().filePath(QStringLiteral(SALARY_PLUGIN_DIR_FROM_BIN)));
}

// The entry point named symbol in the part's module, or null after telling err why.
// The module stays loaded until the program ends.
QFunctionPointer partEntry(const char* part, const char* symbol, QTextStream& err) {
    QLibrary module(QDir(libraryFolder()).filePath(QLatin1String(part)));
    if (!module.load()) {
        err << "Cannot open the program's part " << part << ": " << module.errorString() << "\n";
        return nullptr;
    }
    const QFunctionPointer entry = module.resolve(symbol);
    if (!entry)
        err << "The program's part " << module.fileName() << " has no entry " << symbol << ".\n";
    return entry;
}

}  // namespace

int runWindow(int& argc, char** argv, const CommonOptions& options, bool demo, QTextStream& err) {
    const auto entry = reinterpret_cast<decltype(&salary_run_window)>(partEntry(kWindowPart, "salary_run_window", err));
    return entry ? entry(argc, argv, options, demo) : 1;
}

int runInPart(const char* part, int& argc, char** argv, const char* name, const CommonOptions& options,
              QTextStream& out, QTextStream& err) {
    const auto entry = reinterpret_cast<decltype(&salary_run_command)>(partEntry(part, "salary_run_command", err));
    return entry ? entry(argc, argv, name, options, out, err) : 1;
}

}  // namespace salary::app
