/*
 * Puts a finished cost report out as CSV, as JSON or as pages for paper. Each form walks
 * report.lines, which makes the lines anew each time, and turns them into text one by one, so a
 * large report is not held whole. writeCostCsv and writeCostJson push pieces into a sink and need
 * their calls kept in order; costPages returns a document whose tables read their rows only when
 * laid out. The three share reconItems for the reconciliation, and CSV and JSON share costPartKey,
 * while the locale matters on paper alone.
 */
#include "cost_report_output.h"

#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"
#include "model/schema.h"
#include "rules/money.h"

#include <QJsonArray>
#include <QJsonObject>

namespace salary::reports {
namespace {



// Text as export-csv writes it: a cell a spreadsheet would run as a formula is marked.
QString csvCode(model::TableId table, const char* field, const QString& text) {
    // Blank text is passed as a null value rather than an empty string; the schema field tells
    // csvText which column the text belongs to.
    return exchange::csvText(model::field(model::table(table), QLatin1String(field)), text.isEmpty() ? QVariant() : text);
}

QJsonObject amountsJson(const Amounts& a) {
    return {{"salary", jsonAmount(a.salary)},
            {"net", jsonAmount(a.net)},
            {"award", jsonAmount(a.award)},
            {"total", jsonAmount(a.total())}};
}

std::int64_t change(const CostAmounts& c) { return rules::AddCents(c.paid.total(), -c.previous.total()); }

QJsonObject costJson(const CostReport& report, const CostAmounts& c) {
    QJsonObject o = amountsJson(c.paid);
    // Each part's total, as the report's "parts" name them: twelve whole sets of
    // amounts a line would make a file of a million lines ten times as long.
    if (!report.parts.empty()) {
        QJsonArray parts;
        for (const Amounts& part : c.parts)
            parts.append(jsonAmount(part.total()));
        o.insert("parts", parts);
    }
    if (report.compare) {
        o.insert("previous", amountsJson(c.previous));
        o.insert("change", jsonAmount(change(c)));
    }
    return o;
}

// Relies on CostDepth running from the outermost code inwards: Fund is 0 and shows one column,
// Employee is 3 and shows four.
int depthColumns(CostDepth depth) { return static_cast<int>(depth) + 1; }

QString iso(const QDate& day) { return day.toString(Qt::ISODate); }


QString partHeading(const CostReport& report, std::size_t part, const QLocale& locale) {
    if (report.byMonth) {
        // Parts count months from October, so part 3 is January of the next calendar year; the
        // year is shown because the months span two.
        const QDate month = report.fiscalStart.addMonths(static_cast<int>(part));
        return QStringLiteral("%1 %2").arg(locale.monthName(month.month(), QLocale::ShortFormat)).arg(month.year());
    }
    // Without months there are parts only in a projection, and then exactly two.
    return part == 0 ? QStringLiteral("To %1").arg(dateText(report.asOf, locale)) : QStringLiteral("Projected");
}

QString branchText(const CostBranch& b) {
    QStringList kept;
    const auto add = [&kept](const char* what, const std::optional<QString>& code) {
        // A code not given adds nothing, while one given as spaces is named: fund 10 with a blank
        // org reads fund 10, org (blank).
        if (code)
            kept << QStringLiteral("%1 %2").arg(QLatin1String(what), code->trimmed().isEmpty() ? QStringLiteral("(blank)")
                                                                                                 : code->trimmed());
    };
    add("fund", b.fund);
    add("program", b.program);
    add("org", b.org);
    return kept.join(QStringLiteral(", "));
}

// One item of the reconciliation as every output has it.
struct ReconItem {
    // Programs reading the files find an item by this name, so it has to stay fixed even when its
    // label is reworded.
    QString key;    // CSV and JSON
    QString label;  // paper
    // At least one of count and amount has to be set: writeCostJson takes the amount unchecked
    // when there is no count.
    std::optional<qint64> count;
    std::optional<std::int64_t> amount;
};

std::vector<ReconItem> reconItems(const CostReport& report, const QLocale& locale) {
    const CostReconciliation& r = report.reconciliation;
    const qint64 without = r.employeesWithoutHistory ? r.employeesWithoutHistory->size() : 0;
    const qint64 notForTheDay = r.employeesNotForTheDay ? r.employeesNotForTheDay->size() : 0;
    const std::int64_t grand = report.total.paid.total();
    const QString day = dateText(r.day, locale);
    // The four indented items add up to the difference: a control total of $1,000.00 and a grand
    // total of $900.00 leave $100.00, say $40.00 without history, $10.00 not for the day, $50.00
    // of other branches and $0.00 of other days. A new cause of difference in buildCostReport
    // needs an item here, or the sum no longer closes.
    return {
        {"employees_read", "Employees read", r.employeesRead, {}},
        {"employees_with_cost", "Employees with cost", r.employeesWithCost, {}},
        {"employees_without_history", "Employees without history rows (stored totals)", without, r.withoutHistory},
        {"history_rows_without_codes", "History rows lacking a fund, program or org code (their cost)",
         r.rowsWithoutCodes, r.rowsWithoutCodesPaid.total()},
        {"control_total", "Control total: stored TotalPay + TotalNet of every employee", {}, r.controlTotal},
        {"grand_total", "Grand total", {}, grand},
        {"difference", "Difference", {}, rules::AddCents(r.controlTotal, -grand)},
        {"without_history", "  stored totals of employees without history rows", without, r.withoutHistory},
        {"stored_not_for_the_day", QStringLiteral("  stored results not those of %1: stored less computed").arg(day),
         notForTheDay, r.storedNotForTheDay},
        {"other_branches", "  cost to the day of rows outside the branch", {}, r.otherBranches},
        {"other_days", "  cost to the day of days not reported, less days projected", {}, r.otherDays},
    };
}

QString periodText(const CostReport& r, const QLocale& locale) {
    const QString year = QStringLiteral("fiscal year %1 to %2").arg(dateText(r.fiscalStart, locale), dateText(r.fiscalStop, locale));
    if (r.projection) {
        // Projected days begin after the report's day but not before the first day reported: a
        // report's day of June 15 and a first day of July 1 give July 1.
        const QDate projectedFrom = std::max(r.first, r.asOf.addDays(1));
        const QString projected =
            QStringLiteral("projected %1 to %2").arg(dateText(projectedFrom, locale), dateText(r.last, locale));
        // When the report's day lies before the first day, the days reported are all projected,
        // and the text leaves out the cost period.
        return r.asOf < r.first ? QStringLiteral("Projection of %1: %2").arg(year, projected)
                                : QStringLiteral("Projection of %1: cost %2 to %3, %4")
                                      .arg(year, dateText(r.first, locale), dateText(r.asOf, locale), projected);
    }
    if (r.first == r.fiscalStart)
        return fiscalPeriodText(r.fiscalStart, r.fiscalStop, r.asOf, locale);
    return QStringLiteral("Fiscal year %1 to %2, days %3 to %4")
        .arg(dateText(r.fiscalStart, locale), dateText(r.fiscalStop, locale), dateText(r.first, locale),
             dateText(r.last, locale));
}

}  // namespace

QString costLineKind(CostLine::Kind kind) {
    switch (kind) {
    case CostLine::Kind::Row: return QStringLiteral("row");
    case CostLine::Kind::Subtotal: return QStringLiteral("subtotal");
    case CostLine::Kind::Total: return QStringLiteral("total");
    }
    return {};
}

// The level a line stands at: its depth for a row, the level it closes for a subtotal.
QString costLineLevel(const CostReport& report, const CostLine& l) {
    switch (l.kind) {
    case CostLine::Kind::Row: return costDepthName(report.depth);
    case CostLine::Kind::Subtotal: return costDepthName(l.level);
    case CostLine::Kind::Total: return QStringLiteral("all");
    }
    return {};
}

// What a part is called in a CSV header and in JSON: its month, or the days to the day
// and those after it.
QString costPartKey(const CostReport& report, std::size_t part) {
    // October of a fiscal year ending in 2024 is 2023-10, a form that sorts by time.
    if (report.byMonth)
        return report.fiscalStart.addMonths(static_cast<int>(part)).toString(QStringLiteral("yyyy-MM"));
    return part == 0 ? QStringLiteral("to_day") : QStringLiteral("projected");
}

QStringList costRowHeadings(const CostReport& report) {
    // writeCostCsv fills its records in exactly this order, so a column added here needs its cell
    // there at the same place; the parts and the comparison come last and only when the report has
    // them.
    QStringList headings{"report", "day", "fiscal_year", "from", "to", "line", "level", "Fund_Code", "Program_Code",
                         "Org_Code", "NAME", "salary", "net", "award", "total"};
    for (std::size_t i = 0; i < report.parts.size(); ++i)
        headings << costPartKey(report, i);
    if (report.compare)
        headings << "previous_from" << "previous_to" << "previous_total" << "change";
    return headings;
}

QString costReportName(const CostReport& report) {
    return report.projection ? QStringLiteral("cost projection") : QStringLiteral("cost");
}

QString fiscalPeriodText(const QDate& start, const QDate& stop, const QDate& asOf, const QLocale& locale) {
    return QStringLiteral("Fiscal year %1 to %2, as of %3")
        .arg(dateText(start, locale), dateText(stop, locale), dateText(asOf, locale));
}

bool writeCostCsv(const CostReport& report, const TextSink& out, QString* error) {
    using model::TableId;
    TextPieces csv(out);
    // Adding to the output does not set error, so it is cleared first: after false, an empty error
    // points to the output and not to a read.
    error->clear();
    // Every record opens with what it is of.
    const QStringList of{costReportName(report), iso(report.asOf), QString::number(report.fiscalStop.year())};
    const auto line = [&](const CostLine& l) {
        QStringList record = of;
        // Codes below the line's level are blank cells, as a blank code is; the level column tells
        // the two apart.
        record << iso(report.first) << iso(report.last) << costLineKind(l.kind) << costLineLevel(report, l)
               << csvCode(TableId::Salhist, "Fund_Code", l.fund) << csvCode(TableId::Salhist, "Program_Code", l.program)
               << csvCode(TableId::Salhist, "Org_Code", l.org) << csvCode(TableId::Salary, "NAME", l.employee)
               << plainAmount(l.cost.paid.salary) << plainAmount(l.cost.paid.net) << plainAmount(l.cost.paid.award)
               << plainAmount(l.cost.paid.total());
        // Subtotals and the total have as many parts as the rows, so the columns after them do not
        // shift.
        for (const Amounts& part : l.cost.parts)
            record << plainAmount(part.total());
        if (report.compare)
            record << iso(report.previousFirst) << iso(report.previousLast) << plainAmount(l.cost.previous.total())
                   << plainAmount(change(l.cost));
        return csv.add(exchange::csvRecord(record));
    };
    if (!csv.add(exchange::csvRecord(costRowHeadings(report))) || !report.lines.forEach(line, error))
        return false;

    // The reconciliation, after a blank record.
    const auto recon = [&](const QString& level, const QString& item, const QString& name,
                           const std::optional<qint64>& count, const std::optional<std::int64_t>& amount,
                           const std::optional<NamedAmounts>& named = std::nullopt) {
        // Ten cells, to match the second heading. A count, amount or pair of results that does not
        // apply is an empty cell, not a zero, which would read as a finding.
        QStringList record = of;
        record << level << item << csvCode(TableId::Salary, "NAME", name)
               << (count ? QString::number(*count) : QString()) << (amount ? plainAmount(*amount) : QString())
               << (named ? plainAmount(named->stored) : QString()) << (named ? plainAmount(named->computed) : QString());
        return csv.add(exchange::csvRecord(record));
    };
    // The reconciliation has other columns than the lines, so a reader must split the text at this
    // blank record and take the next one as a new heading.
    if (!csv.add(QStringLiteral("\r\n")) ||
        !csv.add(exchange::csvRecord(
            {"report", "day", "fiscal_year", "level", "item", "NAME", "count", "amount", "stored", "computed"})))
        return false;
    for (const ReconItem& item : reconItems(report, QLocale::c()))
        if (!recon(QStringLiteral("office"), item.key, {}, item.count, item.amount))
            return false;
    const CostReconciliation& r = report.reconciliation;
    // Lists that were never made are passed over. For employees without history the amount is the
    // stored total; finish runs only when every record went out.
    return (!r.employeesWithoutHistory ||
            r.employeesWithoutHistory->forEach(
                [&](const NamedAmounts& n) { return recon("employee", "without_history", n.name, {}, n.stored); },
                error)) &&
           (!r.employeesNotForTheDay ||
            r.employeesNotForTheDay->forEach(
                [&](const NamedAmounts& n) {
                    // The amount is stored less computed, so $500.00 against $480.00 gives 20.00,
                    // followed by both figures.
                    return recon("employee", "stored_not_for_the_day", n.name, {},
                                 rules::AddCents(n.stored, -n.computed), n);
                },
                error)) &&
           csv.finish();
}

bool writeCostJson(const CostReport& report, const TextSink& out, QString* error) {
    TextPieces pieces(out);
    // These fields are small and made at once; the lines and the named employees, which grow with
    // the office, are streamed as arrays.
    QJsonObject fields{{"report", costReportName(report)},
                       {"projection", report.projection},
                       {"as_of", iso(report.asOf)},
                       {"fiscal_year", report.fiscalStop.year()},
                       {"fiscal_start", iso(report.fiscalStart)},
                       {"fiscal_stop", iso(report.fiscalStop)},
                       {"from", iso(report.first)},
                       {"to", iso(report.last)},
                       {"by", costDepthName(report.depth)},
                       {"employees", report.employees},
                       {"total", costJson(report, report.total)}};
    if (!report.parts.empty()) {
        QJsonArray parts;
        // Gives the name and days of each entry in the lines' own parts, matched by index. A part
        // without days has its from after its to.
        for (std::size_t i = 0; i < report.parts.size(); ++i)
            parts.append(QJsonObject{{"part", costPartKey(report, i)},
                                     {"from", iso(report.parts[i].first)},
                                     {"to", iso(report.parts[i].last)}});
        fields.insert("parts", parts);
    }
    if (report.compare)
        fields.insert("previous", QJsonObject{{"from", iso(report.previousFirst)}, {"to", iso(report.previousLast)}});
    // A code given as blank appears as an empty string, and one not given does not appear at all.
    if (report.branch.any()) {
        QJsonObject branch;
        if (report.branch.fund)
            branch.insert("Fund_Code", report.branch.fund->trimmed());
        if (report.branch.program)
            branch.insert("Program_Code", report.branch.program->trimmed());
        if (report.branch.org)
            branch.insert("Org_Code", report.branch.org->trimmed());
        fields.insert("branch", branch);
    }
    QJsonObject recon{{"day", iso(report.reconciliation.day)}};
    for (const ReconItem& item : reconItems(report, QLocale::c())) {
        // An item takes one of three shapes: employees_read is a bare count, grand_total a bare
        // amount, and without_history an object with both.
        if (item.count && item.amount)
            recon.insert(item.key, QJsonObject{{"count", *item.count}, {"amount", jsonAmount(*item.amount)}});
        else if (item.count)
            recon.insert(item.key, *item.count);
        else
            recon.insert(item.key, jsonAmount(*item.amount));
    }
    fields.insert("reconciliation", recon);

    // The arrays in the order of their keys.
    StreamedJsonObject json(fields, QStringList{"lines", "stored_not_for_the_day", "without_history"}, pieces);
    const auto line = [&](const CostLine& l) {
        QJsonObject o = costJson(report, l.cost);
        o.insert("line", costLineKind(l.kind));
        o.insert("level", costLineLevel(report, l));
        if (l.kind != CostLine::Kind::Total) {
            // At depth Org a row names three codes and a program subtotal two. The names below the
            // level are left out, so an empty string here is a blank code and not a missing level.
            const int codes = l.kind == CostLine::Kind::Row ? depthColumns(report.depth) : depthColumns(l.level);
            const QString values[] = {l.fund, l.program, l.org, l.employee};
            const char* names[] = {"Fund_Code", "Program_Code", "Org_Code", "NAME"};
            for (int i = 0; i < codes; ++i)
                o.insert(QLatin1String(names[i]), values[i]);
        }
        return json.element(o);
    };
    const CostReconciliation& r = report.reconciliation;
    const auto named = [&](const std::shared_ptr<const NamedAmountsList>& list, bool computed) {
        return !list || list->forEach(
                            [&](const NamedAmounts& n) {
                                QJsonObject o{{"NAME", n.name}, {"stored", jsonAmount(n.stored)}};
                                // For employees without history nothing was computed; the zero in
                                // their list is left out so as not to look like a result.
                                if (computed)
                                    o.insert("computed", jsonAmount(n.computed));
                                return json.element(o);
                            },
                            error);
    };
    error->clear();
    // The arrays have to be filled in the order their names were given above: lines,
    // stored_not_for_the_day, without_history. nextArray is called even when a list is absent, so
    // that later elements do not land under the wrong name.
    return json.begin() && report.lines.forEach(line, error) && json.nextArray() &&
           named(r.employeesNotForTheDay, true) && json.nextArray() && named(r.employeesWithoutHistory, false) &&
           json.end() && pieces.finish();
}

PageDocument costPages(const CostReport& report, const QLocale& locale, const QDate& made) {
    // The tables' row functions run after this returns, so they hold copies and nothing by
    // reference; copying report.lines shares the sums instead of copying them, and the report
    // itself may be gone by then.
    PageTable table;
    const int codes = depthColumns(report.depth);
    const QString headings[] = {"Fund", "Program", "Org", "Employee"};
    // The columns made from here on must stay in the order in which readRows fills the cells. The
    // flag is true for columns of amounts.
    for (int i = 0; i < codes; ++i)
        table.columns.push_back({headings[i], false});
    // With parts, each part's total: twelve months leave no room for the kinds of pay.
    if (report.parts.empty()) {
        for (const char* h : {"Salary", "Net increase", "Awards"})
            table.columns.push_back({QLatin1String(h), true});
    }
    for (std::size_t i = 0; i < report.parts.size(); ++i)
        table.columns.push_back({partHeading(report, i, locale), true});
    table.columns.push_back({QStringLiteral("Total"), true});
    if (report.compare) {
        table.columns.push_back({QStringLiteral("Year before"), true});
        table.columns.push_back({QStringLiteral("Change"), true});
    }

    // Made from each line as the pages are laid out: a report of a million lines is never
    // held as rows.
    table.readRows = [lines = report.lines, codes, locale, compare = report.compare](
                         const std::function<bool(const PageRow&)>& take) {
        // On paper a blank code is written out, to tell it from a cell left empty because the line
        // stands at a higher level.
        const auto shown = [](const QString& code) { return code.isEmpty() ? QStringLiteral("(blank)") : code; };
        QString error;
        return lines.forEach(
            [&](const CostLine& l) {
                PageRow row;
                const QString values[] = {l.fund, l.program, l.org, l.employee};
                if (l.kind == CostLine::Kind::Total) {
                    row.cells << QStringLiteral("Total");
                    row.strong = row.ruleAbove = true;
                } else {
                    const int shownCodes = l.kind == CostLine::Kind::Row ? codes : depthColumns(l.level);
                    for (int i = 0; i < shownCodes; ++i)
                        row.cells << (i == 3 ? values[i] : shown(values[i]));
                    if (l.kind == CostLine::Kind::Subtotal) {
                        // The last code shown is the one the subtotal closes: fund 10, program 20
                        // gives 10 and then 20 total.
                        row.cells.last() = QStringLiteral("%1 total").arg(row.cells.last());
                        row.strong = row.ruleAbove = true;
                    }
                }
                // A fund subtotal at depth Employee has one cell and gets three empty ones;
                // without them its amounts would stand under the code headings.
                while (row.cells.size() < codes)
                    row.cells << QString();
                // Asks the line where the columns asked the report; the two agree because
                // buildCostReport gives each cost as many parts as the report has.
                if (l.cost.parts.empty())
                    row.cells << moneyText(l.cost.paid.salary, locale) << moneyText(l.cost.paid.net, locale)
                              << moneyText(l.cost.paid.award, locale);
                for (const Amounts& part : l.cost.parts)
                    row.cells << moneyText(part.total(), locale);
                row.cells << moneyText(l.cost.paid.total(), locale);
                if (compare)
                    row.cells << moneyText(l.cost.previous.total(), locale) << moneyText(change(l.cost), locale);
                return take(row);
            },
            &error);
    };

    PageFields summary{{"Rows by", costDepthName(report.depth)}};
    if (report.branch.any())
        summary.push_back({"Branch", branchText(report.branch)});
    summary.push_back({"Days", QStringLiteral("%1 to %2").arg(dateText(report.first, locale), dateText(report.last, locale))});
    summary.push_back({"Employees read", locale.toString(report.employees)});
    summary.push_back({report.projection ? "Total cost, projected" : "Total cost", moneyText(report.total.paid.total(), locale)});
    if (report.compare)
        summary.push_back({QStringLiteral("Year before, %1 to %2")
                               .arg(dateText(report.previousFirst, locale), dateText(report.previousLast, locale)),
                           moneyText(report.total.previous.total(), locale)});

    PageFields reconciled;
    for (const ReconItem& item : reconItems(report, locale)) {
        QStringList value;
        if (item.count)
            value << locale.toString(*item.count);
        if (item.amount)
            value << moneyText(*item.amount, locale);
        reconciled.push_back({item.label, value.join(QStringLiteral(", "))});
    }
    std::vector<PageBlock> blocks{{QString(), summary}, {QString(), std::move(table)},
                                  {QStringLiteral("Reconciliation"), reconciled}};
    // Named employees, read as the pages are laid out.
    const auto namedTable = [&locale](const std::shared_ptr<const NamedAmountsList>& list, bool computed) {
        PageTable named;
        named.columns = {{"Employee", false}, {"Stored", true}};
        if (computed)
            named.columns.insert(named.columns.end(), {{"Computed", true}, {"Difference", true}});
        // Two cells a row, or four with computed, to match the columns above. The locale is copied
        // here, since the function runs after costPages has returned.
        named.readRows = [list, computed, locale](const std::function<bool(const PageRow&)>& take) {
            QString error;
            return list->forEach(
                [&](const NamedAmounts& n) {
                    PageRow row{{n.name, moneyText(n.stored, locale)}};
                    if (computed)
                        row.cells << moneyText(n.computed, locale)
                                  << moneyText(rules::AddCents(n.stored, -n.computed), locale);
                    return take(row);
                },
                &error);
        };
        return named;
    };
    const CostReconciliation& r = report.reconciliation;
    // A list that is missing or empty makes no section, so no bare heading is printed.
    if (r.employeesWithoutHistory && r.employeesWithoutHistory->size() > 0)
        blocks.push_back({QStringLiteral("Employees without history rows, outside the report"),
                          namedTable(r.employeesWithoutHistory, false)});
    if (r.employeesNotForTheDay && r.employeesNotForTheDay->size() > 0)
        blocks.push_back({QStringLiteral("Stored results not those of %1").arg(dateText(r.day, locale)),
                          namedTable(r.employeesNotForTheDay, true)});
    return {report.projection ? QStringLiteral("Fiscal-year cost projection") : QStringLiteral("Fiscal-year cost"),
            periodText(report, locale), made, std::move(blocks)};
}

}  // namespace salary::reports
