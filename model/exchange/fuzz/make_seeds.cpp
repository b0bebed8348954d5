// Writes small valid Paradox table files with pxlib into the folder given, as seeds
// for the fuzz target: every field type with values and blanks, an empty table, and
// one whose records fill two data blocks.
#include "model/exchange/pxlib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Allocation callbacks for pxlib; this one zeroes the memory, so structures do not start with
// stray bytes.
void* zeroed(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size); }
void* grow(pxdoc_t*, void* p, size_t size, const char*) { return std::realloc(p, size); }
void release(pxdoc_t*, void* p) { std::free(p); }
void onError(pxdoc_t*, int level, const char* message, void*) {
    // Warnings pass silently; anything else ends the program with a failing exit status.
    if (level != PX_Warning) {
        std::fprintf(stderr, "pxlib: %s\n", message);
        std::exit(1);
    }
}

struct SeedField {
    const char* name;
    char type;
    int length;
    int decimals;
};

// The lengths add up to a record of 62 bytes. The BCD field takes 17 of them whatever its
// decimals, here 2.
const std::vector<SeedField> kAllTypes{{"NAME", pxfAlpha, 24, 0},   {"When", pxfDate, 4, 0},
                                  {"Flag", pxfLogical, 1, 0},  {"Rate", pxfNumber, 8, 0},
                                  {"Pay", pxfCurrency, 8, 0},  {"Calc", pxfBCD, 17, 2}};

void write(const std::string& path, const std::vector<SeedField>& seedFields, int rows) {
    pxdoc_t* doc = PX_new3(onError, zeroed, grow, release, nullptr);
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * seedFields.size(), "fields"));
    int recordSize = 0;
    for (std::size_t i = 0; i < seedFields.size(); ++i) {
        const SeedField& f = seedFields[i];
        fields[i] = {PX_strdup(doc, f.name), f.type, f.length, f.decimals};
        recordSize += f.length;
    }
    FILE* fp = std::fopen(path.c_str(), "w+b");
    if (!fp || PX_create_fp(doc, fields, static_cast<int>(seedFields.size()), fp, pxfFileTypNonIndexDB) < 0)
        std::exit(1);
    doc->px_head->px_doscodepage = 437;
    PX_set_tablename(doc, "SEED.DB");
    std::vector<char> record(static_cast<std::size_t>(recordSize));
    for (int r = 0; r < rows; ++r) {
        std::fill(record.begin(), record.end(), 0);
        char* at = record.data();
        // Rows 2, 5, 8 and so on are blank in every field, so the four rows of all-types.db hold
        // one blank row among three with values.
        const bool blank = r % 3 == 2;
        for (const SeedField& s : seedFields) {
            switch (s.type) {
            case pxfAlpha: {
                // The bytes above 0x7F make a reader convert from the code page set above, which
                // plain ASCII would not.
                std::string text = "Caf\x82 \xAB #" + std::to_string(r);
                PX_put_data_alpha(doc, at, s.length, blank ? nullptr : text.data());
                break;
            }
            case pxfDate: PX_put_data_long(doc, at, blank ? 0 : 4, 730000 + r); break;
            case pxfLogical: PX_put_data_byte(doc, at, blank ? 0 : 1, static_cast<char>(r % 2)); break;
            case pxfNumber:
            // The first four rows get 0, -1.25, a blank and -3.75, so both signs and zero occur.
            case pxfCurrency: PX_put_data_double(doc, at, blank ? 0 : 8, (r % 2 ? -1.25 : 1e9) * r); break;
            case pxfBCD: {
                char text[] = "-1234.56";
                // Odd rows start one character later, past the minus sign: row 0 holds -1234.56
                // and row 1 holds 1234.56.
                PX_put_data_bcd(doc, at, s.decimals, blank ? nullptr : text + r % 2);
                break;
            }
            }
            // Fields lie back to back in the record, in the order of seedFields.
            at += s.length;
        }
        PX_put_record(doc, record.data());
    }
    PX_delete(doc);
    // The stream was opened here and is closed here, after PX_delete has finished with the
    // document that uses it.
    std::fclose(fp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    write(dir + "/all-types.db", kAllTypes, 4);
    write(dir + "/empty.db", kAllTypes, 0);
    // A record takes 24 + 8 = 32 bytes, so 70 of them need 2240 bytes, more than a block of 2 KB
    // can hold.
    write(dir + "/two-blocks.db", {{"NAME", pxfAlpha, 24, 0}, {"Pay", pxfNumber, 8, 0}}, 70);
    return 0;
}
