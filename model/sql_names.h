#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace salary::model {

// The store's own tables and columns, kept beside the three tables of the definition.
inline constexpr const char* kRowIdColumn = "ROW_ID";  // SALHIST: identifies one history entry
// SALARY: raised by every change of a value an employee's results are computed from,
// in any of the three tables.
inline constexpr const char* kRowVersionColumn = "ROW_VERSION";
// SALARY: what the stored results were computed from, when they are exactly what a
// batch computed: the ROW_VERSION then, and the batch's own key (for recompute, the
// day computed for). Forgotten by any other write of a result.
inline constexpr const char* kResultsVersionColumn = "RESULTS_VERSION";
inline constexpr const char* kResultsForColumn = "RESULTS_FOR";
inline constexpr const char* kAccessTable = "SALARY_ACCESS";
inline constexpr const char* kAccessUserColumn = "USER_NAME";
inline constexpr int kAccessUserSize = 64;
inline constexpr const char* kVersionTable = "SALARY_SCHEMA_VERSION";
inline constexpr const char* kVersionColumn = "VERSION";
// The program versions that created the store and last upgraded it.
inline constexpr const char* kCreatedByColumn = "CREATED_BY";
inline constexpr const char* kUpgradedByColumn = "UPGRADED_BY";
inline constexpr int kProgramVersionSize = 64;
// SQLite's header field for the application that owns a file: "SALR".
inline constexpr int kSqliteApplicationId = 0x53414C52;
// The number of employees, kept by triggers: counting the rows themselves takes time
// in proportion to their number, and the forms ask at every open.
inline constexpr const char* kCountTable = "SALARY_COUNT";
inline constexpr const char* kCountColumn = "EMPLOYEES";
// Beside the count: raised whenever an employee comes, goes or is renamed.
inline constexpr const char* kNameOrderColumn = "NAME_ORDER";
// The index of names without regard to letter case that answers the find box.
inline constexpr const char* kFindIndex = "SALARY_NAME_FIND";
// The computed results, which every user of the store may write; the other columns
// hold what users enter, for holders of the update right only.
inline constexpr std::array<const char*, 6> kSalaryResultColumns{"TotalPay", "TotalNet",  "WorkYear",
                                                                 "WorkMonth", "WorkDay", "WorkYearCalc"};
inline constexpr std::array<const char*, 1> kHistoryResultColumns{"Total_Paid"};

// Field names such as PD# are not plain SQL identifiers, so every name is quoted.
inline QString quoted(QString identifier) {
    return QLatin1Char('"') + identifier.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}
inline QString quoted(const char* identifier) { return quoted(QString::fromLatin1(identifier)); }
// Text as an SQL string literal, for the statements that make the store (never for a
// value a user gives: those are bound).
inline QString sqlLiteral(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The names quoted, joined for a column list.
template <std::size_t N>
QString quotedList(const std::array<const char*, N>& names) {
    QStringList list;
    for (const char* n : names)
        list << quoted(n);
    return list.join(QStringLiteral(", "));
}

// The names as a list.
template <std::size_t N>
QStringList nameList(const std::array<const char*, N>& names) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

}  // namespace salary::model
