#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

namespace salary::app {

// The options every command shares: where the store is and which day is today.
struct CommonOptions {
    QString storeLocation;
    std::optional<QDate> asOf;
    QStringList positional;
    QStringList flags;  // other "--name" options, for the command to check
    QStringList rest;   // positional and flags together, in the order given
    bool help = false;
};

// Reads --db PATH, --as-of YYYY-MM-DD (with SALARY_DB and SALARY_AS_OF as defaults)
// and --help from args; the rest stays for the command. False with *error set on a
// bad value.
bool parseCommonOptions(const QStringList& args, const QString& defaultStore, CommonOptions* out,
                        QString* error);

// True when every flag is one of those the command knows.
bool onlyKnownFlags(const CommonOptions& o, const QStringList& known, QString* error);

}  // namespace salary::app

namespace salary::model {
class Store;
}

namespace salary::app {

// What a command does with its store: one that writes upgrades an older store,
// telling err so; one that only reads refuses it, and changes nothing.
enum class StoreUse { Read, Write };

// The store the options name, or null after telling err why it cannot be opened.
// Nothing is created where there is no store.
std::unique_ptr<model::Store> openStore(const CommonOptions& o, QTextStream& err, StoreUse use);
// The same for a command that brings records in (and so writes): where there is no
// store, one is created once canBringIn has found the records ready (it tells err
// when they are not).
std::unique_ptr<model::Store> openStoreToFill(const CommonOptions& o, QTextStream& err,
                                              const std::function<bool()>& canBringIn);

}  // namespace salary::app
