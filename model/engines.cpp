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

const char* moduleName(SqlDialect dialect) {
    switch (dialect) {
    case SqlDialect::Sqlite: return "salary_sqlite";
    case SqlDialect::Postgres: return "salary_postgres";
    }
    return "";
}

// This library's own folder, where the engines' modules lie beside it.
QString libraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
}

QMutex mutex;
std::array<const Engine*, 2> loaded{};

}  // namespace

const Engine* loadEngine(SqlDialect dialect, QString* error) {
    const QMutexLocker lock(&mutex);
    const Engine*& engine = loaded[static_cast<std::size_t>(dialect)];
    if (engine)
        return engine;
    QLibrary module(QDir(libraryFolder()).filePath(QLatin1String(moduleName(dialect))));
    if (!module.load()) {
        *error = QStringLiteral("cannot open the program's part %1: %2")
                     .arg(QLatin1String(moduleName(dialect)), module.errorString());
        return nullptr;
    }
    const auto entry = reinterpret_cast<decltype(&salary_store_engine)>(module.resolve("salary_store_engine"));
    if (!entry) {
        *error = QStringLiteral("the program's part %1 has no entry salary_store_engine").arg(module.fileName());
        return nullptr;
    }
    return engine = entry();
}

const Engine& engineFor(SqlDialect dialect) {
    QString error;
    if (const Engine* engine = loadEngine(dialect, &error))
        return *engine;
    // Opening a store loads its engine first; a module gone since is a broken install.
    std::fprintf(stderr, "salary: %s\n", qUtf8Printable(error));
    std::abort();
}

SqlDialect dialectOf(const Engine& engine) {
    const QMutexLocker lock(&mutex);
    const bool postgres = &engine == loaded[static_cast<std::size_t>(SqlDialect::Postgres)];
    return postgres ? SqlDialect::Postgres : SqlDialect::Sqlite;
}

const Engine& engineOf(const QSqlDatabase& db) {
    // SQLite's first: a program on an SQLite file never loads the others.
    for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::Postgres})
        if (const Engine& engine = engineFor(dialect); engine.qtDriverName() == db.driverName())
            return engine;
    std::fprintf(stderr, "salary: no engine for a connection of driver %s\n", qUtf8Printable(db.driverName()));
    std::abort();
}

}  // namespace salary::model
