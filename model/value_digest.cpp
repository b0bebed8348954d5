/*
 * Turns entered values into 64-bit hashes and sums them by field, so that digests led to by the
 * log can be compared with those of the tables. A value is first brought to one canonical text,
 * then joined with its table, row key and field, and hashed. The log's JSON rows come in through
 * addRow, while an engine that sums by itself builds the same bytes with appendDigestBytes and
 * hashes them with digestHashOf. Both ways must agree byte for byte: a change to the number
 * format, the separator or the hash makes digests already stored stop matching.
 */
#include "value_digest.h"

#include "change_log_sql.h"
#include "engine.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace salary::model {
namespace {

// Keeps the pieces apart: without it key AB with field C would give the same bytes as key A with
// field BC.
constexpr char kSeparator = '\x1f';

// Named by what is not a number, so a field type added later counts as numeric unless it is listed
// here.
bool isNumeric(FieldType type) { return type != FieldType::Alpha && type != FieldType::Date; }

// Fifteen significant digits: what SQLite's text of a number keeps, and PostgreSQL's
// with extra_float_digits at 0, so that a value logged as text hashes as it is stored.
struct NumberChars {
    // Room enough for the longest result: a sign, 15 digits, a point and an exponent such as e-308
    // make 22 characters. No terminating zero is written, hence the size.
    char text[32];
    qsizetype size = 0;
    QByteArrayView view() const { return {text, size}; }
};

NumberChars numberChars(double d) {
    // to_chars takes no notice of the locale, so the decimal point is the same everywhere. 0.1 +
    // 0.2 comes out as 0.3, and 1500.00 as 1500.
    NumberChars n;
    // As printf's %.15g has it.
    const auto written = std::to_chars(n.text, n.text + sizeof n.text, d, std::chars_format::general, 15);
    n.size = static_cast<qsizetype>(written.ptr - n.text);
    return n;
}

QByteArray numberText(double d) { return numberChars(d).view().toByteArray(); }

// A number's text as a number; any other text as it is.
QByteArray canonical(bool numeric, const QByteArray& text) {
    if (!numeric)
        return text;
    double d = 0;
    const char* end = text.constData() + text.size();
    const auto read = std::from_chars(text.constData(), end, d);
    // The text must be a number to its last character: 1500.00 and 1.5e3 both become 1500, while
    // 12x, an empty text, nan or a number out of range stay as they are and are hashed as text.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(d))
        return text;
    return numberText(d);
}

// The pieces with a separator after each but the last.
template <typename Bytes>
void join(Bytes& bytes, QByteArrayView table, QByteArrayView key, QByteArrayView field, QByteArrayView value) {
    for (const QByteArrayView piece : {table, key, field}) {
        bytes.append(piece.data(), piece.size());
        bytes.append(kSeparator);
    }
    bytes.append(value.data(), value.size());
}

ValueDigest hashOfJoined(QByteArrayView bytes) {
    // One hasher per thread, reset for each value.
    thread_local QCryptographicHash md5(QCryptographicHash::Md5);
    // Without the reset the bytes of the value before would go into this hash.
    md5.reset();
    md5.addData(bytes);
    const QByteArrayView digest = md5.resultView();
    ValueDigest h = 0;
    // The first eight bytes of the MD5, the first one highest, whatever the machine's byte order:
    // 01 02 and so on gives 0x0102... The cast keeps a byte from 0x80 up from being sign-extended
    // over those already shifted in.
    for (int i = 0; i < 8; ++i)
        h = (h << 8) | static_cast<unsigned char>(digest[i]);
    return h;
}

// The hash of the pieces joined, taken whole: a digest hashes millions of values,
// each a few dozen bytes.
ValueDigest hashOf(QByteArrayView table, QByteArrayView key, QByteArrayView field, QByteArrayView value) {
    // Up to 256 bytes stay on the stack, which spares an allocation for nearly all values of the
    // usual length.
    QVarLengthArray<char, 256> bytes;
    join(bytes, table, key, field, value);
    return hashOfJoined(QByteArrayView(bytes.data(), bytes.size()));
}

// Null, a field missing from the object, an array or an object count as blank. Numbers get the
// same fifteen digits as elsewhere, so 12.50 reads as 12.5.
std::optional<QString> jsonText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return QString::fromLatin1(numberText(v.toDouble()));
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return std::nullopt;
    }
}

}  // namespace

std::vector<FieldDef> digestedFields(const TableDef& t, int layout) {
    std::vector<FieldDef> fields;
    for (const FieldDef& f : fieldsAt(t, layout))
        if (!isComputedField(f.name))
            fields.push_back(f);
    return fields;
}

ValueDigest valueHash(const TableDef& t, const QString& rowKey, const FieldDef& f, const std::optional<QString>& text) {
    // Zero leaves a sum unchanged, so a blank value and a field the row does not have count alike.
    if (!text)
        return 0;
    return hashOf(QByteArray(t.name), rowKey.toUtf8(), QByteArray(f.name), canonical(isNumeric(f.type), text->toUtf8()));
}

// The pointers lead into t.fields, so the table definition must outlive the result and its list
// must not grow meanwhile.
std::vector<std::pair<const FieldDef*, QString>> rowValues(const TableDef& t, const QString& json) {
    std::vector<std::pair<const FieldDef*, QString>> values;
    const QJsonObject row = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const FieldDef& f : t.fields) {
        if (isComputedField(f.name))
            continue;
        if (const auto text = jsonText(row.value(QLatin1String(f.name))))
            values.emplace_back(&f, *text);
    }
    return values;
}

void addRow(FieldDigests& digests, const TableDef& t, const QString& rowKey, const QString& json, bool removed) {
    for (const auto& [f, text] : rowValues(t, json)) {
        ValueDigest& d = digests[QString::fromLatin1(f->name)];
        const ValueDigest h = valueHash(t, rowKey, *f, text);
        // Unsigned arithmetic wraps, so order does not matter: taking 5 from 0 gives 2^64 - 5, and
        // adding 5 later brings it back to 0.
        d = removed ? d - h : d + h;
    }
}

QString digestText(const FieldDigests& digests) {
    QJsonObject object;
    // Written as decimal strings, since a JSON number read as a double is exact only up to 2^53
    // and a digest may need all 64 bits.
    for (const auto& [field, d] : digests)
        if (d != 0)
            object.insert(field, QString::number(d));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<FieldDigests> digestsOf(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    FieldDigests digests;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        // A JSON number here gives an empty string and fails. One bad field rejects the whole
        // text, so that no partial digest is compared.
        const ValueDigest d = it.value().toString().toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        digests[it.key()] = d;
    }
    return digests;
}

QStringList differingFields(const FieldDigests& a, const FieldDigests& b) {
    QStringList fields;
    const auto at = [](const FieldDigests& d, const QString& f) {
        const auto it = d.find(f);
        // A missing field counts as 0, so a digest with a field at 0 equals one without it.
        return it == d.end() ? ValueDigest{0} : it->second;
    };
    // Both sides are walked, to find fields that just one of them has; a field in both is named
    // once.
    for (const FieldDigests* side : {&a, &b})
        for (const auto& [field, d] : *side)
            if (at(a, field) != at(b, field) && !fields.contains(field))
                fields << field;
    return fields;
}

// Appends without clearing out, so a caller that reuses the buffer must empty it between values.
// The bytes equal those valueHash hashes for the same value.
void appendDigestBytes(QByteArray& out, QByteArrayView table, QByteArrayView key, QByteArrayView field, bool numeric,
                       std::optional<double> number, QByteArrayView text) {
    if (number && numeric) {
        join(out, table, key, field, numberChars(*number).view());
        return;
    }
    // The canonical text is a temporary that lives until join returns, which is long enough for
    // the view of it.
    join(out, table, key, field, numeric ? QByteArrayView(canonical(true, text.toByteArray())) : text);
}

ValueDigest digestHashOf(QByteArrayView bytes) { return hashOfJoined(bytes); }
bool digestedAsNumber(const FieldDef& f) { return isNumeric(f.type); }

std::optional<TableDigests> tableDigests(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    TableDigests digests{};
    for (std::size_t i = 0; i < digests.size(); ++i) {
        if (!engine.readTableDigests(q, tables()[i], layout, &digests[i], error))
            return std::nullopt;
        // Releases this table's result before the same query reads the next.
        q.finish();
        // Zeros left out, as a digest entry has them.
        std::erase_if(digests[i], [](const auto& d) { return d.second == 0; });
    }
    return digests;
}

}  // namespace salary::model
