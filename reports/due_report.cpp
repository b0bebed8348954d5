/*
 * Finds step and grade increases that are past or soon due and renders them as CSV, JSON or pages.
 * buildDueReport gives readEveryEmployee a lambda that tests both dates of one employee and
 * appends a line for each that counts; the sort waits for the last page, as employees arrive by
 * name and not by date. The renderers keep that order. They work out the day count from asOf and
 * the line's date, while pastDue is settled once, when the line is made.
 */
#include "due_report.h"

#include "employee_reading.h"

#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"
#include "model/schema.h"

#include <QJsonArray>

#include <algorithm>

namespace salary::reports {
namespace {

// These values index the salary list of dueFields, and DOS its personal list, so enum and list
// must keep the same order.
enum SalaryField { PAY_GRADE, PAY_STEP, POSITION, DATE_NEXT_step, Date_next_grade };
enum PersonalField { DOS };

const model::BatchFields& dueFields() {
    static const model::BatchFields fields{
        {"PAY_GRADE", "PAY_STEP", "POSITION", "DATE_NEXT_step", "Date_next_grade"}, {"DOS"}, {}, {}, {}};
    return fields;
}

QString increaseName(DueLine::Increase i) {
    return i == DueLine::Increase::Step ? QStringLiteral("step") : QStringLiteral("grade");
}

QString csvText(const char* fieldName, const QString& text) {
    return exchange::csvText(model::field(model::table(model::TableId::Salary), QLatin1String(fieldName)),
                             text.isEmpty() ? QVariant() : text);
}

// Negative for a past date: as of March 16, a due date of March 10 gives -6, and the day itself
// gives 0.
QString daysText(const DueReport& report, const DueLine& l) {
    return QString::number(report.asOf.daysTo(l.due));
}

}  // namespace

bool buildDueReport(model::Store& store, const QDate& asOf, int within, DueReport* report, QString* error,
                    const Progress& progress) {
    *report = DueReport{asOf, within, 0, {}};
    // The last day counts: March 16 with a window of 30 gives April 15, and an increase on April
    // 15 is still listed.
    const QDate last = asOf.addDays(within);
    const auto take = [&](const model::EmployeeRows& e) {
        const QVariant& dos = e.personal[DOS];
        // A separation on asOf itself, or no date, keeps the employee in; an earlier one drops
        // both increases.
        if (!dos.isNull() && dos.toDate() < asOf)
            return;
        // One employee can give two lines. Step goes first, and the stable sort keeps it ahead of
        // Grade when both fall on one day.
        for (const auto& [field, increase] : {std::pair{DATE_NEXT_step, DueLine::Increase::Step},
                                              std::pair{Date_next_grade, DueLine::Increase::Grade}}) {
            const QVariant& due = e.salary[field];
            // There is no lower bound, which is what lets old past-due dates through.
            if (due.isNull() || due.toDate() > last)
                continue;
            report->lines.push_back({e.name, increase, due.toDate(), due.toDate() < asOf, e.salary[PAY_GRADE].toString(),
                                     e.salary[PAY_STEP].toString(), e.salary[POSITION].toString()});
        }
    };
    // On failure the lines found so far stay in the report, unsorted, so a caller must go by the
    // return value.
    if (!readEveryEmployee(store, dueFields(), progress, &report->employees, take, error))
        return false;
    // Names come in NAME order, so a stable sort by date keeps them in it on one day.
    std::stable_sort(report->lines.begin(), report->lines.end(),
                     [](const DueLine& a, const DueLine& b) { return a.due < b.due; });
    return true;
}

QString dueCsv(const DueReport& report) {
    QString csv = exchange::csvRecord(
        {"due", "status", "days", "increase", "NAME", "PAY_GRADE", "PAY_STEP", "POSITION"});
    for (const DueLine& l : report.lines)
        csv += exchange::csvRecord({l.due.toString(Qt::ISODate), l.pastDue ? "past due" : "due", daysText(report, l),
                                    increaseName(l.increase), csvText("NAME", l.name), csvText("PAY_GRADE", l.grade),
                                    csvText("PAY_STEP", l.step), csvText("POSITION", l.position)});
    return csv;
}

QJsonObject dueJson(const DueReport& report) {
    // Text goes in as stored, without the csvText step that the CSV needs.
    QJsonArray lines;
    for (const DueLine& l : report.lines)
        lines.append(QJsonObject{{"due", l.due.toString(Qt::ISODate)},
                                 {"past_due", l.pastDue},
                                 {"days", report.asOf.daysTo(l.due)},
                                 {"increase", increaseName(l.increase)},
                                 {"NAME", l.name},
                                 {"PAY_GRADE", l.grade},
                                 {"PAY_STEP", l.step},
                                 {"POSITION", l.position}});
    return {{"report", "due"},
            {"as_of", report.asOf.toString(Qt::ISODate)},
            {"within", report.within},
            {"employees", report.employees},
            {"lines", lines}};
}

PageDocument duePages(const DueReport& report, const QLocale& locale, const QDate& made) {
    PageTable table;
    // The headings and the cells filled below must stay in the same order; Days alone is flagged,
    // as the one numeric column.
    table.columns = {{"Due", false},     {"Days", true},  {"Status", false}, {"Increase", false},
                     {"Employee", false}, {"Grade", false}, {"Step", false},   {"Position", false}};
    qsizetype pastDue = 0;
    for (const DueLine& l : report.lines) {
        pastDue += l.pastDue ? 1 : 0;
        table.rows.push_back({{dateText(l.due, locale), locale.toString(report.asOf.daysTo(l.due)),
                               l.pastDue ? QStringLiteral("PAST DUE") : QStringLiteral("due"),
                               l.increase == DueLine::Increase::Step ? QStringLiteral("Step") : QStringLiteral("Grade"),
                               l.name, l.grade, l.step, l.position},
                              l.pastDue});
    }
    // Due and past due split the lines between them: 12 lines with 5 past due show 7 and 5.
    PageFields summary{{"Due within", QStringLiteral("%1 days").arg(locale.toString(report.within))},
                       {"Increases due", locale.toString(static_cast<qint64>(report.lines.size()) - pastDue)},
                       {"Past due", locale.toString(pastDue)},
                       {"Employees read", locale.toString(report.employees)}};
    return {QStringLiteral("Due step and grade increases"),
            QStringLiteral("As of %1, to %2").arg(dateText(report.asOf, locale),
                                                 dateText(report.asOf.addDays(report.within), locale)),
            made,
            {{QString(), summary}, {QString(), std::move(table)}}};
}

}  // namespace salary::reports
