#include "value_digest.h"

#include "change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"
#include "sqlite_handle.h"
#include "upgrade_steps.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace salary::model {
namespace {

constexpr char kSeparator = '\x1f';

bool isNumeric(FieldType type) { return type != FieldType::Alpha && type != FieldType::Date; }

// Fifteen significant digits: what SQLite's text of a number keeps, and PostgreSQL's
// with extra_float_digits at 0, so that a value logged as text hashes as it is stored.
struct NumberChars {
    char text[32];
    qsizetype size = 0;
    QByteArrayView view() const { return {text, size}; }
};

NumberChars numberChars(double d) {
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
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(d))
        return text;
    return numberText(d);
}

// The hash of the pieces with a separator after each but the last, taken whole: a
// digest hashes millions of values, each a few dozen bytes.
ValueDigest hashOf(QByteArrayView table, QByteArrayView key, QByteArrayView field, QByteArrayView value) {
    // One hasher per thread, reset for each value.
    thread_local QCryptographicHash md5(QCryptographicHash::Md5);
    QVarLengthArray<char, 256> bytes;
    for (const QByteArrayView piece : {table, key, field}) {
        bytes.append(piece.data(), piece.size());
        bytes.append(kSeparator);
    }
    bytes.append(value.data(), value.size());
    md5.reset();
    md5.addData(QByteArrayView(bytes.data(), bytes.size()));
    const QByteArrayView digest = md5.resultView();
    ValueDigest h = 0;
    for (int i = 0; i < 8; ++i)
        h = (h << 8) | static_cast<unsigned char>(digest[i]);
    return h;
}

std::optional<QString> jsonText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return QString::fromLatin1(numberText(v.toDouble()));
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return std::nullopt;
    }
}

const char* sqliteText(sqlite3_value* v) { return reinterpret_cast<const char*>(sqlite3_value_text(v)); }

// salary_digest(table, key, field, numeric, value, field, numeric, value, ...): the sum
// of the values' hashes over every row, as decimal text.
void digestStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* sum = static_cast<ValueDigest*>(sqlite3_aggregate_context(context, sizeof(ValueDigest)));
    if (!sum || argc < 2) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const auto text = [](sqlite3_value* v) {
        const char* utf8 = sqliteText(v);  // before its length, as SQLite asks
        return utf8 ? QByteArrayView(utf8, sqlite3_value_bytes(v)) : QByteArrayView("");
    };
    const QByteArrayView table = text(argv[0]), key = text(argv[1]);
    for (int i = 2; i + 2 < argc; i += 3) {
        sqlite3_value* value = argv[i + 2];
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL)
            continue;
        const bool numeric = sqlite3_value_int(argv[i + 1]) != 0;
        if (numeric && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
            *sum += hashOf(table, key, text(argv[i]), numberChars(sqlite3_value_double(value)).view());
        else if (numeric)
            *sum += hashOf(table, key, text(argv[i]), canonical(true, text(value).toByteArray()));
        else
            *sum += hashOf(table, key, text(argv[i]), text(value));
    }
}

void digestFinal(sqlite3_context* context) {
    auto* sum = static_cast<ValueDigest*>(sqlite3_aggregate_context(context, 0));
    const QByteArray text = QByteArray::number(sum ? *sum : ValueDigest{0});
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

QString keyColumn(const TableDef& t) { return quoted(t.manyPerEmployee ? kRowIdColumn : "NAME"); }

}  // namespace

std::vector<FieldDef> digestedFields(const TableDef& t, int layout) {
    std::vector<FieldDef> fields;
    for (const FieldDef& f : fieldsAt(t, layout))
        if (!isComputedField(f.name))
            fields.push_back(f);
    return fields;
}

ValueDigest valueHash(const TableDef& t, const QString& rowKey, const FieldDef& f, const std::optional<QString>& text) {
    if (!text)
        return 0;
    return hashOf(QByteArray(t.name), rowKey.toUtf8(), QByteArray(f.name), canonical(isNumeric(f.type), text->toUtf8()));
}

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
        d = removed ? d - h : d + h;
    }
}

QString digestText(const FieldDigests& digests) {
    QJsonObject object;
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
        return it == d.end() ? ValueDigest{0} : it->second;
    };
    for (const FieldDigests* side : {&a, &b})
        for (const auto& [field, d] : *side)
            if (at(a, field) != at(b, field) && !fields.contains(field))
                fields << field;
    return fields;
}

void sqliteAddDigestFunction(const QSqlDatabase& db) {
    if (sqlite3* handle = sqliteHandle(db))
        sqlite3_create_function_v2(handle, "salary_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                   digestStep, digestFinal, nullptr);
}

namespace {

QString sqliteTableDigestSql(const TableDef& t, const std::vector<FieldDef>& fields) {
    QStringList sums;
    for (const FieldDef& f : fields)
        sums << QStringLiteral("salary_digest(%1, %2, %3, %4, %5)")
                    .arg(sqlLiteral(QLatin1String(t.name)), keyColumn(t), sqlLiteral(QLatin1String(f.name)), QString::number(isNumeric(f.type) ? 1 : 0),
                         quoted(f.name));
    return QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QStringLiteral(", ")), quoted(t.name));
}

}  // namespace

std::optional<TableDigests> tableDigests(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    TableDigests digests{};
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const TableDef& t = tables()[i];
        const QString name = QString::fromLatin1(t.name);
        const auto fields = digestedFields(t, layout);
        if (dialect == SqlDialect::Postgres) {
            if (!run(q, QStringLiteral("SELECT salary_value_digests(?)"), {name}, error) || !q.next())
                return std::nullopt;
            const auto read = digestsOf(q.value(0).toString());
            if (!read) {
                *error = QStringLiteral("the digests of %1 cannot be read.").arg(name);
                return std::nullopt;
            }
            digests[i] = *read;
        } else {
            if (!run(q, sqliteTableDigestSql(t, fields), {}, error) || !q.next())
                return std::nullopt;
            for (std::size_t c = 0; c < fields.size(); ++c)
                digests[i][QString::fromLatin1(fields[c].name)] = q.value(static_cast<int>(c)).toString().toULongLong();
        }
        q.finish();
        // Zeros left out, as a digest entry has them.
        std::erase_if(digests[i], [](const auto& d) { return d.second == 0; });
    }
    return digests;
}

bool logDigests(const QSqlDatabase& db, SqlDialect dialect, const ChangeContext& context, const TableDigests& before,
                QString* error) {
    QSqlQuery q(db);
    std::optional<TableDigests> after;
    if (dialect == SqlDialect::Sqlite && !(after = tableDigests(q, dialect, currentSchemaVersion(), error)))
        return false;
    const QString sql =
        dialect == SqlDialect::Postgres
            ? QStringLiteral("SELECT salary_log_digest(?, ?)")
            : QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"TABLE_NAME\", \"ACTION\", "
                             "\"OLD_VALUE\", \"NEW_VALUE\") VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?, ?, ?, "
                             "'%2', ?, ?)")
                  .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const QString table = QString::fromLatin1(tables()[i].name);
        const QVariantList values = dialect == SqlDialect::Postgres
                                        ? QVariantList{table, digestText(before[i])}
                                        : QVariantList{context.osUser, context.source, table, digestText(before[i]),
                                                       digestText((*after)[i])};
        if (!run(q, sql, values, error))
            return false;
    }
    return true;
}

}  // namespace salary::model
