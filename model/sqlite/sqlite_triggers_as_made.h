#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <span>

namespace salary::model::sqlite {

class SqliteEngine;

// A trigger as sqlite_master keeps it.
struct StoredTrigger {
    QString table;
    QString sql;
};
using StoredTriggers = QMap<QString, StoredTrigger>;  // by name

bool readTriggers(const QSqlDatabase& db, StoredTriggers* triggers, QString* error);

// What the steps of the program's layout make in a new store, made in memory. A store
// of an earlier layout upgraded has the same triggers, to their text (a test compares
// the two).
std::optional<StoredTriggers> triggersOfNewStore(const SqliteEngine& engine, QString* error);

// The same, listed by the build (sqlite_triggers_lister.cpp), so that no program runs
// the steps to learn them; the text is UTF-8.
struct MadeTrigger {
    const char* name;
    const char* table;
    const char* sql;
};
struct TriggersAsMade {
    int layout = 0;  // the layout they were listed for
    std::span<const MadeTrigger> triggers;
};
TriggersAsMade listedTriggers();

}  // namespace salary::model::sqlite
