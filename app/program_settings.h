#pragma once

#include "common_options.h"

#include <QString>

namespace salary::app {

// The settings files: one for every user of the machine and one per user, the user's
// over the machine's. Both are INI files that may name the store (db=) and the locale
// (locale=).
QString systemSettingsFile();  // /etc/salary/salary.conf
QString userSettingsFile();    // $XDG_CONFIG_HOME/salary/salary.conf

// Where stores live when nothing names one: $XDG_DATA_HOME/salary/salary.sqlite.
QString standardStorePath();

// Who opens the store: the window also takes a store left in the home folder.
enum class StoreUser { Command, Window };

// Sets o's store from --db (already read), else SALARY_DB, else the settings files,
// else the standard place (a salary.sqlite in the working folder, or for the window
// in the home folder, is still taken, with a note in o->storeNote); and its locale
// from SALARY_LOCALE, else the settings files. False with *error when a settings file
// cannot be read or names a store with a password.
bool applySettings(CommonOptions* o, StoreUser who, QString* error);

// Makes the folder of the standard place, readable by its owner alone, when o's store
// is there and the folder is not; false with *error when it cannot be made.
bool makeStandardStoreFolder(const CommonOptions& o, QString* error);

}  // namespace salary::app
