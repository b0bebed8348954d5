#include "value_digest.h"

#include "change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"
#include "sqlite_handle.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace salary::model {
namespace {

constexpr char kSeparator = '\x1f';

bool isNumeric(FieldType type) { return type != FieldType::Alpha && type != FieldType::Date; }

// Fifteen significant digits: what SQLite's text of a number keeps, and PostgreSQL's
// with extra_float_digits at 0, so that a value logged as text hashes as it is stored.
QByteArray numberText(double d) {
    char text[32];
    // As printf's %.15g has it.
    const auto written = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 15);
    return QByteArray(text, static_cast<qsizetype>(written.ptr - text));
}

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

ValueDigest hashOf(const QByteArray& table, const QByteArray& key, const QByteArray& field, const QByteArray& value) {
    // One hasher per thread, reset for each value: a verify hashes millions.
    thread_local QCryptographicHash md5(QCryptographicHash::Md5);
    md5.reset();
    const char separator = kSeparator;
    for (const QByteArray* piece : {&table, &key, &field}) {
        md5.addData(*piece);
        md5.addData(QByteArrayView(&separator, 1));
    }
    md5.addData(value);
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
    const QByteArray table(sqliteText(argv[0])), key(sqliteText(argv[1]) ? sqliteText(argv[1]) : "");
    for (int i = 2; i + 2 < argc; i += 3) {
        sqlite3_value* value = argv[i + 2];
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL)
            continue;
        const bool numeric = sqlite3_value_int(argv[i + 1]) != 0;
        QByteArray text;
        if (numeric && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            text = numberText(sqlite3_value_double(value));
        } else {
            const char* utf8 = sqliteText(value);  // before its length, as SQLite asks
            text = canonical(numeric, QByteArray(utf8, sqlite3_value_bytes(value)));
        }
        *sum += hashOf(table, key, QByteArray(sqliteText(argv[i])), text);
    }
}

void digestFinal(sqlite3_context* context) {
    auto* sum = static_cast<ValueDigest*>(sqlite3_aggregate_context(context, 0));
    const QByteArray text = QByteArray::number(sum ? *sum : ValueDigest{0});
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

QString literal(const char* text) { return QLatin1Char('\'') + QLatin1String(text) + QLatin1Char('\''); }

QString keyColumn(const TableDef& t) { return quoted(t.manyPerEmployee ? kRowIdColumn : "NAME"); }

QString pgValueText(const FieldDef& f) {
    const QString column = quoted(f.name);
    if (f.type == FieldType::Date)
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
    if (isNumeric(f.type))
        return QStringLiteral("%1::float8::text").arg(column);
    return column + QStringLiteral("::text");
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

QString tableDigestSql(SqlDialect dialect, const TableDef& t, const std::vector<FieldDef>& fields) {
    const QString key = keyColumn(t);
    QStringList sums;
    for (const FieldDef& f : fields) {
        if (dialect == SqlDialect::Sqlite) {
            sums << QStringLiteral("salary_digest(%1, %2, %3, %4, %5)")
                        .arg(literal(t.name), key, literal(f.name), QString::number(isNumeric(f.type) ? 1 : 0),
                             quoted(f.name));
            continue;
        }
        // The sum of signed hashes brought to 0 .. 2^64 - 1, as text: the client would
        // read a numeric as a double.
        sums << QStringLiteral("(((coalesce(sum(('x' || substr(md5(%1 || chr(31) || %2::text || chr(31) || %3 || "
                               "chr(31) || %4), 1, 16))::bit(64)::bigint::numeric), 0) % 18446744073709551616) + "
                               "18446744073709551616) % 18446744073709551616)::text")
                    .arg(literal(t.name), key, literal(f.name), pgValueText(f));
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QStringLiteral(", ")), quoted(t.name));
}

std::optional<TableDigests> tableDigests(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    QString floatDigits;
    if (dialect == SqlDialect::Postgres) {
        if (!run(q, QStringLiteral("SELECT current_setting('extra_float_digits'), "
                                   "set_config('extra_float_digits', '0', true)"),
                 {}, error) ||
            !q.next())
            return std::nullopt;
        floatDigits = q.value(0).toString();
        q.finish();
    }
    TableDigests digests{};
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const TableDef& t = tables()[i];
        const auto fields = digestedFields(t, layout);
        if (!run(q, tableDigestSql(dialect, t, fields), {}, error) || !q.next())
            return std::nullopt;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            bool ok = false;
            const ValueDigest d = q.value(static_cast<int>(c)).toString().toULongLong(&ok);
            if (!ok) {
                *error = QStringLiteral("the digest of %1.%2 cannot be read.")
                             .arg(QLatin1String(t.name), QLatin1String(fields[c].name));
                return std::nullopt;
            }
            if (d != 0)
                digests[i][QString::fromLatin1(fields[c].name)] = d;
        }
        q.finish();
    }
    // The setting back as it was: the rest of the transaction reads numbers in full.
    if (dialect == SqlDialect::Postgres &&
        !run(q, QStringLiteral("SELECT set_config('extra_float_digits', ?, true)"), {floatDigits}, error))
        return std::nullopt;
    q.finish();
    return digests;
}

bool logDigests(const QSqlDatabase& db, SqlDialect dialect, const ChangeContext& context, const TableDigests& before,
                const TableDigests& after, QString* error) {
    QSqlQuery q(db);
    const QString sql =
        dialect == SqlDialect::Postgres
            ? QStringLiteral("SELECT salary_log_digest(?, ?, ?)")
            : QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"TABLE_NAME\", \"ACTION\", "
                             "\"OLD_VALUE\", \"NEW_VALUE\") VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?, ?, ?, "
                             "'%2', ?, ?)")
                  .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const QString table = QString::fromLatin1(tables()[i].name);
        QVariantList values{table, digestText(before[i]), digestText(after[i])};
        if (dialect == SqlDialect::Sqlite)
            values = QVariantList{context.osUser, context.source} + values;
        if (!run(q, sql, values, error))
            return false;
    }
    return true;
}

}  // namespace salary::model
