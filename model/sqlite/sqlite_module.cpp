// The module's entry: the engine with the triggers the build listed for it.
#include "sqlite_engine.h"

const salary::model::Engine* salary_store_engine() {
    static const salary::model::sqlite::SqliteEngine engine{salary::model::sqlite::listedTriggers()};
    return &engine;
}
