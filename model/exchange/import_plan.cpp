#include "import_plan.h"

#include "message_values.h"

#include <QHash>
#include <QSet>

namespace salary::exchange {
namespace {

using model::TableId;

constexpr int kNameField = 0;  // NAME is field 1 of every table

QString withoutFinalStop(QString text) {
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The NAME of a row whose NAME could be read, else an empty string.
QString nameOf(const SourceRow& row) {
    if (!row.problem.isEmpty() || !row.cells[kNameField].problem.isEmpty())
        return {};
    return row.cells[kNameField].value.toString();
}

QString duplicateName(const SourceRows& rows) {
    QHash<QString, qint64> firstRow;
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        const QString name = nameOf(rows.rows[r]);
        if (name.isEmpty())
            continue;
        const auto row = static_cast<qint64>(r) + 1;
        const auto it = firstRow.constFind(name);
        if (it == firstRow.cend()) {
            firstRow.insert(name, row);
            continue;
        }
        return QStringLiteral("%1: the NAME \"%2\" is in row %3 and in row %4; each employee may have "
                                  "one row only, so it is not clear which to keep")
                .arg(rows.fileName, printable(name))
                .arg(*it)
                .arg(row);
    }
    return {};
}

// The values of the row brought to their fields, with a refusal for each that does
// not fit.
model::Record checkValues(const SourceRows& rows, std::size_t r, std::vector<Refusal>& refusals) {
    const SourceRow& row = rows.rows[r];
    const auto rowNumber = static_cast<qint64>(r) + 1;
    model::Record record = model::Record::blank(rows.table);
    if (!row.problem.isEmpty()) {
        refusals.push_back({rows.fileName, rowNumber, {}, row.problem});
        return record;
    }
    const model::TableDef& def = model::table(rows.table);
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const model::FieldDef& field = def.fields[i];
        const Cell& cell = row.cells[i];
        const bool showValue = valueMayBeShown(rows.table, static_cast<int>(i));
        const auto refuse = [&](const QString& reason, const QString& value) {
            refusals.push_back({rows.fileName, rowNumber, QLatin1String(field.name),
                                withoutFinalStop(reason) + (showValue && !value.isEmpty() ? shownValue(value) : QString())});
        };
        if (!cell.problem.isEmpty()) {
            refuse(cell.problem, cell.text);
            continue;
        }
        const QVariant value = model::normalized(field, cell.value);
        if (const auto problem = model::checkNewValue(field, value)) {
            refuse(*problem, value.toString());
            continue;
        }
        if (i == kNameField && value.toString().trimmed().isEmpty()) {
            refuse(QStringLiteral("the NAME is blank"), {});
            continue;
        }
        record.values[i] = value;
    }
    return record;
}

}  // namespace

ImportPlan planImport(const std::array<SourceRows, 3>& tables) {
    ImportPlan plan;
    for (const TableId id : {TableId::Salary, TableId::Salpers}) {
        plan.fatal = duplicateName(tables[static_cast<std::size_t>(id)]);
        if (!plan.fatal.isEmpty())
            return plan;
    }
    QSet<QString> employees;                  // NAMEs of the imported SALARY rows
    QHash<QString, qint64> refusedEmployees;  // refused SALARY rows by NAME
    for (const SourceRows& rows : tables) {
        TableCounts& counts = plan.counts[static_cast<std::size_t>(rows.table)];
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
            ++counts.read;
            const std::size_t before = plan.refusals.size();
            model::Record record = checkValues(rows, r, plan.refusals);
            const QString name = record.name();
            const auto rowNumber = static_cast<qint64>(r) + 1;
            if (plan.refusals.size() == before && rows.table != TableId::Salary && !employees.contains(name)) {
                const auto refused = refusedEmployees.constFind(name);
                plan.refusals.push_back(
                    {rows.fileName, rowNumber, QStringLiteral("NAME"),
                     refused != refusedEmployees.cend()
                         ? QStringLiteral("the employee's own row, row %1 of SALARY, is refused").arg(*refused)
                         : QStringLiteral("no employee of this NAME is in SALARY") + shownValue(name)});
            }
            if (plan.refusals.size() != before) {
                ++counts.refused;
                if (rows.table == TableId::Salary && !name.isEmpty())
                    refusedEmployees.insert(name, rowNumber);
                continue;
            }
            if (rows.table == TableId::Salary)
                employees.insert(name);
            plan.records.push_back(std::move(record));
        }
    }
    return plan;
}

}  // namespace salary::exchange
