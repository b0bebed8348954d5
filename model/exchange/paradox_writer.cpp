#include "paradox_writer.h"

#include "cp437.h"
#include "message_values.h"
#include "paradox_layout.h"
#include "paradox_types.h"
#include "pxlib.h"

#include <QDate>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace salary::exchange {
namespace {

namespace L = paradox::layout;
using model::FieldType;

constexpr int kAsciiDriverCodePage = 437;
// Block numbers are 16 bits wide in the header and in every block's links.
constexpr qint64 kMostBlocks = 0xFFFF;

// The block size pxlib gives a new table, in kilobytes, by the size of its records.
int blockKilobytes(int recordSize) { return recordSize < 80 ? 2 : recordSize < 140 ? 3 : 16; }

int recordSize(model::TableId table) {
    int size = 0;
    for (const model::FieldDef& f : model::table(table).fields)
        size += paradoxLength(f);
    return size;
}
constexpr double kBcdLimit = 1e30;  // 30 digits before the point, 2 after

// pxlib fills its header from memory it does not clear; zeroed memory keeps stray
// bytes out of the file.
void* zeroedAlloc(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size); }
void* plainRealloc(pxdoc_t*, void* memory, size_t size, const char*) { return std::realloc(memory, size); }
void plainFree(pxdoc_t*, void* memory) { std::free(memory); }

void collectError(pxdoc_t*, int level, const char* message, void* errors) {
    if (level != PX_Warning)
        static_cast<QStringList*>(errors)->append(QString::fromLocal8Bit(message));
}

// The text in code page 437, or nullopt with the first character it has no byte for.
std::optional<std::string> toCp437(const QString& text, char32_t* missing) {
    std::string bytes;
    for (const char32_t c : text.toUcs4()) {
        const auto b = cp437FromCodePoint(c);
        if (!b) {
            *missing = c;
            return std::nullopt;
        }
        bytes += static_cast<char>(*b);
    }
    return bytes;
}

}  // namespace

struct ParadoxTableWriter::Impl {
    QString path;
    FILE* file = nullptr;
    pxdoc_t* doc = nullptr;
    model::TableId table = model::TableId::Salary;
    int recordSize = 0;
    QStringList pxErrors;
    // The data block being filled: pxlib makes the header, the blocks are written here,
    // each whole and once, in file order.
    std::vector<char> block;
    std::vector<char> record;
    qint64 headerSize = 0;
    qint64 perBlock = 0;
    qint64 inBlock = 0;
    qint64 blocks = 0;  // written or being filled
    qint64 records = 0;
    QByteArray tableName;

    ~Impl() { release(); }
    void release() {
        if (doc)
            PX_delete(doc);  // leaves the file to us: it was handed over open
        doc = nullptr;
        if (file)
            std::fclose(file);
        file = nullptr;
    }
    bool failed(const QString& what, QString* error) {
        *error = what + (pxErrors.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(pxErrors.join(u"; ")));
        release();
        return false;
    }
    bool writeBlock(bool last, QString* error);
    bool writeHeaderCounts(QString* error);
    // Puts the value into the record; nullopt when done, else why it cannot be.
    std::optional<QString> put(char* at, const model::FieldDef& field, int fieldIndex, const QVariant& value);
};

std::optional<QString> ParadoxTableWriter::Impl::put(char* at, const model::FieldDef& field, int fieldIndex,
                                                     const QVariant& value) {
    const bool blank = value.isNull();
    switch (field.type) {
    case FieldType::Alpha: {
        char32_t missing = 0;
        const auto bytes = toCp437(value.toString(), &missing);
        if (!bytes)
            return valueMayBeShown(table, fieldIndex)
                       ? QStringLiteral("the character \"%1\" (U+%2) has no place in code page 437, the "
                                        "character set of the tables")
                             .arg(printable(QString::fromUcs4(&missing, 1)))
                             .arg(static_cast<uint>(missing), 4, 16, QLatin1Char('0'))
                       : QStringLiteral("a character of the value has no place in code page 437, the "
                                        "character set of the tables");
        if (bytes->size() > static_cast<std::size_t>(field.size))
            return QStringLiteral("the text is longer than %1 characters").arg(field.size);
        PX_put_data_alpha(doc, at, field.size, const_cast<char*>(bytes->c_str()));
        return std::nullopt;
    }
    case FieldType::Date: {
        const qint64 day = blank ? 0 : value.toDate().toJulianDay() - L::kJulianDayOfDayZero;
        if (!blank && (day < 1 || day > L::kLastDay))
            return QStringLiteral("a Paradox date holds the years 1 to 9999 only");
        PX_put_data_long(doc, at, blank ? 0 : 4, static_cast<int>(day));
        return std::nullopt;
    }
    case FieldType::Logical:
        PX_put_data_byte(doc, at, blank ? 0 : 1, static_cast<char>(value.toBool() ? 1 : 0));
        return std::nullopt;
    case FieldType::Number:
    case FieldType::Money:
        PX_put_data_double(doc, at, blank ? 0 : 8, value.toDouble());
        return std::nullopt;
    case FieldType::Bcd: {
        if (blank) {
            PX_put_data_bcd(doc, at, model::kBcdDecimals, nullptr);
            return std::nullopt;
        }
        const double v = value.toDouble();
        if (!(std::fabs(v) < kBcdLimit))
            return QStringLiteral("a BCD field holds at most 30 digits before the decimal point");
        // pxlib needs the decimal point; a value that rounds to zero is written as
        // 0.00, since "-0.00" would be stored as a negative zero.
        const bool zero = std::round(v * 100.0) == 0.0;
        QByteArray text = QByteArray::number(zero ? 0.0 : v, 'f', model::kBcdDecimals);
        PX_put_data_bcd(doc, at, model::kBcdDecimals, text.data());
        return std::nullopt;
    }
    }
    return QStringLiteral("the field has an unknown type");
}

namespace {

void putLittle16(char* at, qint64 value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
}

bool writeAt(FILE* file, qint64 offset, const char* bytes, std::size_t size) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fwrite(bytes, 1, size, file) == size;
}

}  // namespace

// The block as Paradox chains it: the next and the previous block, numbered from 1
// (0 ends the chain), and the offset of its last record.
bool ParadoxTableWriter::Impl::writeBlock(bool last, QString* error) {
    putLittle16(block.data() + L::kBlockNext, last ? 0 : blocks + 1);
    putLittle16(block.data() + L::kBlockNext + 2, blocks - 1);
    putLittle16(block.data() + L::kBlockLastRecordOffset, (inBlock - 1) * recordSize);
    if (!writeAt(file, headerSize + (blocks - 1) * static_cast<qint64>(block.size()), block.data(), block.size()))
        return failed(QStringLiteral("%1 cannot be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))),
                      error);
    std::fill(block.begin(), block.end(), 0);
    inBlock = 0;
    return true;
}

// The header as pxlib writes it after its own adds: the record count and the chain
// of blocks, which it derives from their number. Setting the table name again has
// pxlib write its header anew.
bool ParadoxTableWriter::Impl::writeHeaderCounts(QString* error) {
    pxhead_t* head = doc->px_head;
    head->px_numrecords = static_cast<int>(records);
    head->px_fileblocks = static_cast<unsigned int>(blocks);
    head->px_firstblock = blocks ? 1 : 0;
    head->px_lastblock = static_cast<unsigned int>(blocks);
    if (PX_set_tablename(doc, tableName.constData()) < 0)
        return failed(QStringLiteral("pxlib could not write the header"), error);
    return true;
}

ParadoxTableWriter::ParadoxTableWriter() : d(std::make_unique<Impl>()) {}
ParadoxTableWriter::~ParadoxTableWriter() = default;

bool ParadoxTableWriter::open(const QString& path, model::TableId table, QString* error) {
    d->release();
    d->path = path;
    d->table = table;
    const model::TableDef& def = model::table(table);
    d->file = std::fopen(QFile::encodeName(path).constData(), "w+b");
    if (!d->file)
        return d->failed(QStringLiteral("%1 cannot be created: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))),
                         error);
    d->doc = PX_new3(collectError, zeroedAlloc, plainRealloc, plainFree, &d->pxErrors);
    if (!d->doc)
        return d->failed(QStringLiteral("pxlib could not start"), error);
    const int count = static_cast<int>(def.fields.size());
    auto* fields = static_cast<pxfield_t*>(d->doc->malloc(d->doc, sizeof(pxfield_t) * def.fields.size(), "fields"));
    if (!fields)
        return d->failed(QStringLiteral("out of memory"), error);
    d->recordSize = recordSize(table);
    for (int i = 0; i < count; ++i) {
        const model::FieldDef& f = def.fields[i];
        fields[i].px_fname = PX_strdup(d->doc, f.name);
        fields[i].px_ftype = static_cast<char>(paradoxTypeCode(f.type));
        fields[i].px_flen = paradoxLength(f);
        fields[i].px_fdc = f.type == FieldType::Bcd ? model::kBcdDecimals : 0;
    }
    // From here pxlib owns the field list and frees it with the document.
    if (PX_create_fp(d->doc, fields, count, d->file, pxfFileTypNonIndexDB) < 0)
        return d->failed(QStringLiteral("pxlib could not create %1").arg(path), error);
    d->doc->px_head->px_doscodepage = kAsciiDriverCodePage;
    d->tableName = QByteArray(def.name) + ".DB";
    if (PX_set_tablename(d->doc, d->tableName.constData()) < 0)
        return d->failed(QStringLiteral("pxlib could not write the header of %1").arg(path), error);
    if (d->doc->px_head->px_maxtablesize != blockKilobytes(d->recordSize))
        return d->failed(QStringLiteral("pxlib chose blocks of %1 KB for %2, not the size this program counts with")
                             .arg(d->doc->px_head->px_maxtablesize)
                             .arg(path),
                         error);
    d->headerSize = d->doc->px_head->px_headersize;
    d->block.assign(static_cast<std::size_t>(d->doc->px_head->px_maxtablesize) * 1024, 0);
    d->record.assign(static_cast<std::size_t>(d->recordSize), 0);
    d->perBlock = (static_cast<qint64>(d->block.size()) - static_cast<qint64>(L::kBlockHeaderSize)) / d->recordSize;
    d->inBlock = d->blocks = d->records = 0;
    return true;
}

qint64 ParadoxTableWriter::mostRows(model::TableId table) {
    const int size = recordSize(table);
    return kMostBlocks * ((blockKilobytes(size) * 1024 - static_cast<qint64>(L::kBlockHeaderSize)) / size);
}

bool ParadoxTableWriter::add(const model::Record& row, qint64 rowNumber, QString* error) {
    const model::TableDef& def = model::table(d->table);
    std::fill(d->record.begin(), d->record.end(), 0);
    char* at = d->record.data();
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const model::FieldDef& f = def.fields[i];
        if (const auto why = d->put(at, f, static_cast<int>(i), row.values.at(i))) {
            *error = QStringLiteral("%1 row %2 (NAME \"%3\"), field %4: %5")
                         .arg(QLatin1String(def.name))
                         .arg(rowNumber)
                         .arg(printable(row.name()), QLatin1String(f.name), *why);
            return false;
        }
        at += paradoxLength(f);
    }
    if (d->inBlock == d->perBlock && !d->writeBlock(false, error))
        return false;
    if (d->inBlock == 0) {
        if (d->blocks == kMostBlocks)
            return d->failed(QStringLiteral("%1 has more rows than a Paradox table file holds (%2)")
                                 .arg(QLatin1String(def.name))
                                 .arg(d->records),
                             error);
        ++d->blocks;
    }
    std::memcpy(d->block.data() + L::kBlockHeaderSize + d->inBlock * d->recordSize, d->record.data(), d->record.size());
    ++d->inBlock;
    ++d->records;
    return true;
}

bool ParadoxTableWriter::finish(QString* error) {
    if ((d->inBlock > 0 && !d->writeBlock(true, error)) || !d->writeHeaderCounts(error))
        return false;
    PX_delete(d->doc);
    d->doc = nullptr;
    if (!d->pxErrors.isEmpty())
        return d->failed(QStringLiteral("pxlib reported an error"), error);
    // errno of the first call that fails: fclose may set it anew.
    int failure = 0;
    if (std::fflush(d->file) != 0 || fsync(fileno(d->file)) != 0)
        failure = errno;
    if (std::fclose(d->file) != 0 && failure == 0)
        failure = errno;
    d->file = nullptr;
    if (failure != 0)
        return d->failed(
            QStringLiteral("%1 cannot be written: %2").arg(d->path, QString::fromLocal8Bit(std::strerror(failure))),
            error);
    return true;
}

}  // namespace salary::exchange
