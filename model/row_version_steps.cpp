/*
 * Works out which columns of a table count as inputs of a batch, and the name of the trigger that
 * watches them. A field is an input unless the table's list of results names it, so a field
 * missing from that list raises the version when it changes.
 */
#include "row_version_steps.h"

#include "sql_names.h"

#include <algorithm>

namespace salary::model {
namespace {

// Tables other than SALARY are looked up among the history's results; SALPERS never gets here, as
// versionInputColumns returns first.
bool isResult(TableId id, const char* name) {
    const auto among = [name](const auto& results) {
        return std::any_of(results.begin(), results.end(),
                           [name](const char* r) { return QLatin1String(r) == QLatin1String(name); });
    };
    return id == TableId::Salary ? among(kSalaryResultColumns) : among(kHistoryResultColumns);
}

}  // namespace

QString versionInputColumns(TableId id, int layout) {
    if (id == TableId::Salpers)
        return {};
    QStringList names;
    for (const FieldDef& f : fieldsAt(table(id), layout))
        if (!isResult(id, f.name))
            names << quoted(f.name);
    return names.join(QStringLiteral(", "));
}

QString versionTriggerName(TableId id) {
    return id == TableId::Salary ? QStringLiteral("SALARY_VERSION")
                                 : QLatin1String(table(id).name) + QStringLiteral("_VERSION_UPDATE");
}

}  // namespace salary::model
