/*
 * Builds, as text only, the SQL of the change log that the engines share: its table, its masked
 * view and the lists of fields to log or hide. Running the statements is left to the callers.
 * Table and view both take their columns from kChangeLogColumns with the seal last, so one column
 * list reads either of them.
 */
#include "change_log_sql.h"

#include "personal_values.h"
#include "sql_names.h"

#include <array>
#include <cstring>

namespace salary::model {
namespace {

constexpr std::array kComputedFields{"TotalPay", "TotalNet", "Total_Paid", "WorkYear",
                                     "WorkMonth", "WorkDay",  "WorkYearCalc"};

}  // namespace

// The comparison is case-sensitive, so a name must be spelled exactly as in kComputedFields; any
// other spelling counts as an entered field and gets logged.
bool isComputedField(const char* field) {
    for (const char* n : kComputedFields)
        if (std::strcmp(n, field) == 0)
            return true;
    return false;
}

QStringList computedFieldNames() {
    QStringList list;
    for (const char* n : kComputedFields)
        list << QString::fromLatin1(n);
    return list;
}

QStringList loggedFields(const TableDef& t, int layout) {
    QStringList names;
    for (const FieldDef& f : fieldsAt(t, layout))
        if (!isComputedField(f.name))
            names << QString::fromLatin1(f.name);
    return names;
}

// Quotes inside a text are not doubled, so a text must hold none. An empty list gives an empty
// string.
QString sqlTextList(const QStringList& texts) {
    QStringList literals;
    for (const QString& t : texts)
        literals << QLatin1Char('\'') + t + QLatin1Char('\'');
    return literals.join(QStringLiteral(", "));
}

// On PostgreSQL the functions number the entries themselves, under the order lock: a
// sequence would change lastval(), which the writer of a history row reads for its id.
QString createChangeLogSql(const QString& entryIdColumn) {
    QStringList columns{entryIdColumn, QStringLiteral("\"CHANGED_AT\" TEXT NOT NULL")};
    // Starts at 2 because ENTRY_ID and CHANGED_AT are defined above with their own types and
    // constraints.
    for (std::size_t i = 2; i < std::size(kChangeLogColumns); ++i)
        columns << quoted(kChangeLogColumns[i]) + QStringLiteral(" TEXT");
    columns << quoted(kSealColumn) + QStringLiteral(" TEXT");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(kChangeLogTable), columns.join(QStringLiteral(", ")));
}

QString maskedChangeLogViewSql(const std::function<QString(const char* column)>& withoutPersonal,
                               const QString& hidden, const QString& reveal) {
    const QString personal = sqlTextList(personalFieldNames());
    const auto masked = [&](const char* column) {
        const QString shown = reveal.isEmpty() ? QString() : QStringLiteral("WHEN %1 THEN %2 ").arg(reveal, quoted(column));
        // CASE takes the first branch that holds, so reveal, when given, must come before the
        // hiding ones. A null FIELD marks an entry for a whole row, whose text loses just its
        // personal fields. AS keeps the column's name, so OLD_VALUE is still read as OLD_VALUE.
        return QStringLiteral("CASE %5WHEN \"TABLE_NAME\" = 'SALPERS' AND \"FIELD\" IN (%1) THEN '%2' "
                              "WHEN \"TABLE_NAME\" = 'SALPERS' AND \"FIELD\" IS NULL THEN %3 ELSE %4 END AS %4")
            .arg(personal, hidden, withoutPersonal(column), quoted(column), shown);
    };
    QStringList columns;
    for (const char* c : kChangeLogColumns)
        columns << (std::strcmp(c, "OLD_VALUE") == 0 || std::strcmp(c, "NEW_VALUE") == 0 ? masked(c) : quoted(c));
    columns << quoted(kSealColumn);
    return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
        .arg(quoted(kMaskedChangeLogView), columns.join(QStringLiteral(", ")), quoted(kChangeLogTable));
}

}  // namespace salary::model
