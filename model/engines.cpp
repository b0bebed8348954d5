#include "engines.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QSqlDatabase>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace salary::model {
namespace {

// Every engine the program has, by its module and the schemes of its addresses; the
// first takes every address no other claims. A new engine is one more line.
struct EngineModule {
    const char* module;
    std::array<const char*, 2> schemes;
};
constexpr std::array kEngines{
    EngineModule{"salary_sqlite", {}},
    EngineModule{"salary_postgres", {"postgresql:", "postgres:"}},
};

// This library's own folder, where the engines' modules lie beside it.
QString libraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
}

QMutex mutex;
std::array<const Engine*, kEngines.size()> loaded{};

const Engine* load(std::size_t which, QString* error) {
    const QMutexLocker lock(&mutex);
    const Engine*& engine = loaded[which];
    if (engine)
        return engine;
    const QLatin1String name(kEngines[which].module);
    QLibrary module(QDir(libraryFolder()).filePath(name));
    if (!module.load()) {
        *error = QStringLiteral("cannot open the program's part %1: %2").arg(name, module.errorString());
        return nullptr;
    }
    const auto entry = reinterpret_cast<decltype(&salary_store_engine)>(module.resolve("salary_store_engine"));
    if (!entry) {
        *error = QStringLiteral("the program's part %1 has no entry salary_store_engine").arg(module.fileName());
        return nullptr;
    }
    return engine = entry();
}

}  // namespace

const Engine* engineForAddress(const QString& location, QString* error) {
    std::size_t which = 0;
    for (std::size_t i = 0; i < kEngines.size(); ++i)
        for (const char* scheme : kEngines[i].schemes)
            if (scheme && location.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
                which = i;
    return load(which, error);
}

const Engine& engineOf(const QSqlDatabase& db) {
    // In the table's order: a program on an SQLite file never loads the others.
    QString error;
    for (std::size_t i = 0; i < kEngines.size(); ++i)
        if (const Engine* engine = load(i, &error); engine && engine->qtDriverName() == db.driverName())
            return *engine;
    // Opening a store loads its engine first; a module gone since is a broken install.
    std::fprintf(stderr, "salary: no engine for a connection of driver %s: %s\n", qUtf8Printable(db.driverName()),
                 qUtf8Printable(error));
    std::abort();
}

}  // namespace salary::model
