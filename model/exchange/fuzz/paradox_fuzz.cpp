// libFuzzer target over the Paradox reader: any bytes must give a table or a
// ReadError, and a table must pass unchanged through the hand-over to the program.
#include "model/exchange/paradox_reader.h"
#include "model/exchange/table_wire.h"

#include <cstdint>
#include <cstdlib>

using namespace salary::exchange::paradox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Table table;
    try {
        table = readTable({data, size});
    } catch (const ReadError&) {
        return 0;
    }
    if (!(deserialize(serialize(table)) == table))
        std::abort();
    return 0;
}
