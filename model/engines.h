#pragma once

#include "engine.h"

#include <QString>

namespace salary::model {

// The engine of the store at location: a server's by the scheme of its address
// (postgresql:, postgres:), any other a file's. Its module is loaded once from beside
// this library (never from a path the environment or the working folder gives) and
// kept to the program's end. Null with *error set when it cannot be loaded.
const Engine* engineForAddress(const QString& location, QString* error);

}  // namespace salary::model
