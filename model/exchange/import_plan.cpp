/*
 * Turns a source row into a record of the table and words the reasons for leaving rows out or
 * stopping the import. checkRow judges a row by itself and appends to the caller's list, while the
 * other message functions take row numbers and names that the caller has already compared. Nothing
 * is kept between calls, so finding duplicates and missing employees rests with the caller, with
 * fileNameValue and givenNameValue supplying the names.
 */
#include "import_plan.h"

#include "message_values.h"

namespace salary::exchange {
namespace {

constexpr int kNameField = 0;  // NAME is field 1 of every table

// Lets a quoted value follow the reason directly; one stop at most is removed.
QString withoutFinalStop(QString text) {
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

}  // namespace

// The row's own problem is tested first, so cells is not indexed for a row that could not be read.
QString givenNameValue(const SourceRow& row) {
    if (!row.problem.isEmpty() || !row.cells[kNameField].problem.isEmpty())
        return {};
    return row.cells[kNameField].value.toString();
}

QString fileNameValue(const SourceRow& row) { return givenNameValue(row).trimmed(); }

QString duplicateNameMessage(const QString& fileName, const QString& name, qint64 firstRow, qint64 secondRow) {
    return QStringLiteral("%1: the NAME \"%2\" is in row %3 and in row %4; each employee may have "
                          "one row only, so it is not clear which to keep")
        .arg(fileName, printable(name))
        .arg(firstRow)
        .arg(secondRow);
}

Refusal sameNameAs(const QString& fileName, qint64 row, const QString& name, const QString& other, qint64 otherRow) {
    const QString where = otherRow != 0 ? QStringLiteral("row %1").arg(otherRow) : QStringLiteral("the store");
    return {fileName, row, QStringLiteral("NAME"),
            QStringLiteral("it is the NAME \"%1\" of %2 but for letter case or spaces around it, and so the same name")
                    .arg(printable(other), where) +
                shownValue(name)};
}

Refusal withoutEmployee(const QString& fileName, qint64 row, const QString& name, qint64 employeeRow) {
    // The value is quoted only in the second case, since + binds tighter than the conditional.
    return {fileName, row, QStringLiteral("NAME"),
            employeeRow != 0 ? QStringLiteral("the employee's own row, row %1 of SALARY, is refused").arg(employeeRow)
                             : QStringLiteral("no employee of this NAME is in SALARY") + shownValue(name)};
}

// A bad cell does not end the loop, so one row can add several refusals. Its field keeps what
// blank() gave it, so tell a refused row by the growth of refusals, not by the record.
model::Record checkRow(model::TableId table, const QString& fileName, const SourceRow& row, qint64 rowNumber,
                       std::vector<Refusal>& refusals) {
    model::Record record = model::Record::blank(table);
    if (!row.problem.isEmpty()) {
        refusals.push_back({fileName, rowNumber, {}, row.problem});
        return record;
    }
    const model::TableDef& def = model::table(table);
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const model::FieldDef& field = def.fields[i];
        const Cell& cell = row.cells[i];
        const bool showValue = valueMayBeShown(table, static_cast<int>(i));
        const auto refuse = [&](const QString& reason, const QString& value) {
            refusals.push_back({fileName, rowNumber, QLatin1String(field.name),
                                withoutFinalStop(reason) + (showValue && !value.isEmpty() ? shownValue(value) : QString())});
        };
        if (!cell.problem.isEmpty()) {
            refuse(cell.problem, cell.text);
            continue;
        }
        // Spaces around a NAME are no part of it, in each of the three files alike.
        const QVariant value =
            model::normalized(field, i == kNameField ? QVariant(cell.value.toString().trimmed()) : cell.value);
        if (const auto problem = model::checkNewValue(field, value)) {
            refuse(*problem, value.toString());
            continue;
        }
        // No value is passed on, so nothing is quoted after the reason.
        if (i == kNameField && value.toString().trimmed().isEmpty()) {
            refuse(QStringLiteral("the NAME is blank"), {});
            continue;
        }
        record.values[i] = value;
    }
    return record;
}

}  // namespace salary::exchange
