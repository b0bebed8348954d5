/*
 * Builds the SQL that reads, inserts, updates or deletes one whole row, and binds the values to
 * its marks. Text and binding come from separate functions that walk the same fields by the same
 * rules, so both must be given the same records, or marks and values no longer line up. An update
 * needs bindChanges and then bindMatch, a delete bindMatch alone. Values pass through storedValue
 * on the way in and in comparisons, so a row is matched in the form it was written in.
 */
#include "row_sql.h"

#include "change_log_sql.h"
#include "sql_names.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace salary::model {
namespace {

// YYYY-MM-DD, as Qt::ISODate writes a date of the years a store takes, by hand: Qt's
// formatting costs more than the rest of a bulk row's way into the store.
QString isoDateText(const QDate& d) {
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // The digits below have room for four-figure years only. An invalid date comes here as well,
    // since getDate sets its parts to 0.
    if (year < 1 || year > 9999)
        return d.toString(Qt::ISODate);
    // For 9 March 1987 the year gives 1, 19 % 10 = 9, 198 % 10 = 8 and 7, and the month and day
    // give 03 and 09: 1987-03-09.
    const char16_t text[] = {static_cast<char16_t>(u'0' + year / 1000), static_cast<char16_t>(u'0' + year / 100 % 10),
                             static_cast<char16_t>(u'0' + year / 10 % 10), static_cast<char16_t>(u'0' + year % 10),
                             u'-', static_cast<char16_t>(u'0' + month / 10), static_cast<char16_t>(u'0' + month % 10),
                             u'-', static_cast<char16_t>(u'0' + day / 10), static_cast<char16_t>(u'0' + day % 10)};
    // The array has no closing zero, so the length must be given. QString copies the characters,
    // which lets the array end with the function.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QVariant storedValue(const FieldDef& field, const QVariant& value) {
    const QVariant v = normalized(field, value);
    if (v.isNull())
        return {};
    switch (field.type) {
    // Empty text turns into NULL here, so that null and empty text count as the same value in
    // matchCondition and changedFields.
    case FieldType::Alpha: return v.toString().isEmpty() ? QVariant() : v;
    case FieldType::Date: return isoDateText(v.toDate());
    case FieldType::Logical: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

// Kept in field order: the marks of insertSql, the values of bindFields and the column numbers of
// readRecord all count on it.
QStringList columnNames(const TableDef& table) {
    QStringList names;
    for (const FieldDef& f : table.fields)
        names << quoted(f.name);
    return names;
}

// NULL never equals anything in SQL, so a blank is matched with IS NULL; which of the
// two forms a column takes depends on whether the value read was blank, never on
// the value itself.
QString matchCondition(const Record& before) {
    // Only a value that is not blank gets a mark. A record with NAME "Ann" and a blank second
    // field gives one mark and one IS NULL, and bindMatch must then bind "Ann" alone.
    QStringList terms;
    for (std::size_t i = 0; i < before.values.size(); ++i) {
        const FieldDef& f = before.def().fields[i];
        terms << quoted(f.name)
                     + (storedValue(f, before.values[i]).isNull() ? QStringLiteral(" IS NULL")
                                                                   : QStringLiteral(" = ?"));
    }
    // Two history rows may hold equal values, so the row id is needed to pick one of them.
    if (before.def().manyPerEmployee)
        terms << quoted(kRowIdColumn) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

// The fields whose stored value the update changes. Only those are written: on
// PostgreSQL a user may write the computed columns without the right to the others.
std::vector<std::size_t> changedFields(const Record& before, const Record& after) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.values.size(); ++i) {
        const FieldDef& f = after.def().fields[i];
        // Stored forms are compared, so going from null to empty text is no change. A field that
        // `before` has no value for counts as changed.
        if (i >= before.values.size() || storedValue(f, before.values[i]) != storedValue(f, after.values[i]))
            changed.push_back(i);
    }
    return changed;
}

}  // namespace

QString selectColumns(TableId table) {
    const TableDef& def = model::table(table);
    QStringList names = columnNames(def);
    if (def.manyPerEmployee)
        names << quoted(kRowIdColumn);
    return names.join(QStringLiteral(", "));
}

QString insertSql(TableId table) {
    const TableDef& def = model::table(table);
    QStringList marks;
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(def.name), columnNames(def).join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateSql(const Record& before, const Record& after) {
    const auto changed = changedFields(before, after);
    // An UPDATE needs at least one column to set. The query in its place still tells whether the
    // row is as it was, but the caller must look for a returned row, not a count of rows affected.
    if (changed.empty())
        return QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(quoted(before.def().name), matchCondition(before));
    QStringList sets;
    for (const std::size_t i : changed)
        sets << quoted(after.def().fields[i].name) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(quoted(before.def().name), sets.join(QStringLiteral(", ")), matchCondition(before));
}

// Works out the changed fields again, in the same order as the SET list of updateSql. With nothing
// changed it binds nothing, which fits the SELECT form.
void bindChanges(QSqlQuery& query, const Record& before, const Record& after) {
    for (const std::size_t i : changedFields(before, after))
        query.addBindValue(storedValue(after.def().fields[i], after.values[i]));
}

// True as well when nothing changes, since all_of holds for an empty list. Records of different
// tables are turned away first because a field index means something else in each.
bool writesComputedResultsOnly(const Record& before, const Record& after) {
    if (before.table != after.table)
        return false;
    const auto changed = changedFields(before, after);
    return std::all_of(changed.begin(), changed.end(),
                       [&after](std::size_t i) { return isComputedField(after.def().fields[i].name); });
}

QString deleteSql(const Record& before) {
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(before.def().name), matchCondition(before));
}

void bindFields(QSqlQuery& query, const Record& record) {
    for (std::size_t i = 0; i < record.values.size(); ++i)
        query.addBindValue(storedValue(record.def().fields[i], record.values[i]));
}

void appendStoredValues(std::vector<QVariant>& values, const Record& record) {
    for (std::size_t i = 0; i < record.values.size(); ++i)
        values.push_back(storedValue(record.def().fields[i], record.values[i]));
}

void bindMatch(QSqlQuery& query, const Record& before) {
    for (std::size_t i = 0; i < before.values.size(); ++i) {
        const QVariant v = storedValue(before.def().fields[i], before.values[i]);
        // A blank has no mark in the condition; binding it would shift each later value to the
        // wrong column.
        if (!v.isNull())
            query.addBindValue(v);
    }
    // Bound last, as its term is the last of the condition.
    if (before.def().manyPerEmployee)
        query.addBindValue(before.rowId);
}

// The query must have its columns as selectColumns lists them, since they are read by position. A
// NULL column keeps what Record::blank put there.
Record readRecord(const QSqlQuery& query, TableId table) {
    Record r = Record::blank(table);
    const auto& fields = r.def().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int column = static_cast<int>(i);
        if (!query.isNull(column))
            r.values[i] = normalized(fields[i], query.value(column));
    }
    // The row id follows the last field: with 5 fields, numbered 0 to 4, it is column 5.
    if (r.def().manyPerEmployee)
        r.rowId = query.value(static_cast<int>(fields.size())).toLongLong();
    return r;
}

}  // namespace salary::model
