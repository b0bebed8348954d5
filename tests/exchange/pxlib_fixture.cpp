/*
 * Writes and reads Paradox tables through pxlib, so that tests have a second implementation to
 * hold their own results against. writePxlibTable() lays each row out in a zeroed record buffer,
 * field after field, with put() encoding the single values. readWithPxlib() walks the records by
 * the same field lengths and returns every value as text, with blanks as empty text. Both work on
 * a document from newDoc(), whose error handler ends the program on anything worse than a warning.
 */
#include "pxlib_fixture.h"

#include "model/exchange/pxlib.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace salary::testing {
namespace {

// Memory starts as zeros, so whatever part of a structure is not set reads as zero. All three
// functions use the C heap, so a block from one can go to another.
void* zeroed(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size); }
void* grow(pxdoc_t*, void* p, size_t size, const char*) { return std::realloc(p, size); }
void release(pxdoc_t*, void* p) { std::free(p); }
void onError(pxdoc_t*, int level, const char* message, void*) {
    if (level != PX_Warning)
        qFatal("pxlib: %s", message);
}

pxdoc_t* newDoc() { return PX_new3(onError, zeroed, grow, release, nullptr); }

// Encodes one value at its place in the record. A length of 0 tells pxlib to write a blank, which
// differs from a stored zero or false.
void put(pxdoc_t* doc, char* at, const PxField& f, const QVariant& v) {
    const bool blank = v.isNull();
    switch (f.type) {
    case pxfAlpha: {
        QByteArray bytes = v.toByteArray();
        PX_put_data_alpha(doc, at, f.length, bytes.data());
        break;
    }
    // The date is expected as a day number; a QDate would not convert to an integer.
    case pxfDate: PX_put_data_long(doc, at, blank ? 0 : 4, v.toInt()); break;
    case pxfShort: PX_put_data_short(doc, at, blank ? 0 : 2, static_cast<short>(v.toInt())); break;
    case pxfLogical: PX_put_data_byte(doc, at, blank ? 0 : 1, static_cast<char>(v.toBool() ? 1 : 0)); break;
    case pxfNumber:
    case pxfCurrency: PX_put_data_double(doc, at, blank ? 0 : 8, v.toDouble()); break;
    case pxfBCD: {
        QByteArray text = v.toByteArray();
        PX_put_data_bcd(doc, at, f.decimals, blank ? nullptr : text.data());
        break;
    }
    default: qFatal("no fixture support for pxlib type %d", f.type);
    }
}

}  // namespace

// Each row needs a value for every field, in field order; at() throws on a row that is too short.
// QVERIFY returns from this function only, with the failure recorded for the running test.
void writePxlibTable(const QString& path, const std::vector<PxField>& fields,
                     const std::vector<std::vector<QVariant>>& rows, int codePage) {
    pxdoc_t* doc = newDoc();
    // The array and the names come from the document's own allocator and are handed over to it;
    // nothing here frees them.
    auto* px = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * fields.size(), "fields"));
    int recordSize = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        px[i] = {PX_strdup(doc, fields[i].name), static_cast<char>(fields[i].type), fields[i].length,
                 fields[i].decimals};
        // Fields lie side by side without gaps: lengths 10, 4 and 8 give a record of 22 bytes with
        // offsets 0, 10 and 14.
        recordSize += fields[i].length;
    }
    FILE* fp = std::fopen(QFile::encodeName(path).constData(), "w+b");
    QVERIFY2(fp, "cannot create fixture file");
    QVERIFY(PX_create_fp(doc, px, static_cast<int>(fields.size()), fp, pxfFileTypNonIndexDB) == 0);
    // The code page goes into the header, which exists only after PX_create_fp.
    doc->px_head->px_doscodepage = codePage;
    PX_set_tablename(doc, "FIXTURE.DB");
    std::vector<char> record(static_cast<std::size_t>(recordSize));
    for (const auto& row : rows) {
        // The buffer serves all rows, so it is cleared each time and no byte of the row before can
        // remain.
        std::fill(record.begin(), record.end(), 0);
        char* at = record.data();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            put(doc, at, fields[i], row.at(i));
            at += fields[i].length;
        }
        QVERIFY(PX_put_record(doc, record.data()) >= 0);
    }
    // The document goes first, while its stream is still open. The stream was opened here, so it
    // is closed here too.
    PX_delete(doc);
    std::fclose(fp);
}

PxlibView readWithPxlib(const QString& path) {
    PxlibView view;
    pxdoc_t* doc = newDoc();
    if (PX_open_file(doc, QFile::encodeName(path).constData()) != 0)
        qFatal("pxlib cannot open %s", qPrintable(path));
    const int count = PX_get_num_fields(doc);
    for (int i = 0; i < count; ++i) {
        const pxfield_t* f = PX_get_field(doc, i);
        // The name is left null because pxlib's own text goes away with the document; view.names
        // holds copies.
        view.fields.push_back({nullptr, f->px_ftype, f->px_flen, f->px_fdc});
        view.names << QString::fromLatin1(f->px_fname);
    }
    // pxlib's readers may touch the byte after a full text field: give them room.
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(doc)) + 1, 0);
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        if (!PX_get_record(doc, r, record.data()))
            qFatal("pxlib cannot read record %d", r);
        QStringList values;
        char* at = record.data();
        for (const PxField& f : view.fields) {
            // Stays empty unless a getter reports a value with a result above 0, so a blank
            // logical differs from "false".
            QString text;
            switch (f.type) {
            case pxfAlpha: {
                char* s = nullptr;
                if (PX_get_data_alpha(doc, at, f.length, &s) > 0) {
                    // Text is given as the hex of its stored bytes, "A" as "41", so the comparison
                    // does not depend on a code page.
                    text = QString::fromLatin1(QByteArray(s).toHex());
                    doc->free(doc, s);
                }
                break;
            }
            case pxfDate: {
                // PX_get_data_long tests a blank through a long, 8 bytes here: it
                // misreads blank dates, so those are seen in the bytes themselves.
                long day = 0;
                if (std::any_of(at, at + 4, [](char c) { return c != 0; }) && PX_get_data_long(doc, at, 4, &day) > 0)
                    text = QString::number(day);
                break;
            }
            case pxfLogical: {
                char b = 0;
                if (PX_get_data_byte(doc, at, 1, &b) > 0)
                    text = b ? QStringLiteral("true") : QStringLiteral("false");
                break;
            }
            case pxfNumber:
            case pxfCurrency: {
                double d = 0;
                if (PX_get_data_double(doc, at, 8, &d) > 0)
                    text = QString::number(d, 'g', 17);
                break;
            }
            case pxfBCD: {
                char* s = nullptr;
                if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(at), f.decimals, &s) > 0) {
                    text = QString::fromLatin1(s);
                    doc->free(doc, s);
                }
                break;
            }
            default: break;
            }
            values << text;
            // Moves on for every type, even one without a reader above, which keeps the later
            // fields aligned.
            at += f.length;
        }
        view.rows.push_back(values);
    }
    PX_delete(doc);
    return view;
}

}  // namespace salary::testing
