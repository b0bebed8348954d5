#include "cost_report_output.h"

#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"
#include "model/schema.h"

#include <QJsonArray>
#include <QJsonObject>

namespace salary::reports {
namespace {

QString kindName(CostLine::Kind kind) {
    switch (kind) {
    case CostLine::Kind::Row: return QStringLiteral("row");
    case CostLine::Kind::Subtotal: return QStringLiteral("subtotal");
    case CostLine::Kind::Total: return QStringLiteral("total");
    }
    return {};
}

// Text as export-csv writes it: a cell a spreadsheet would run as a formula is marked.
QString csvCode(model::TableId table, const char* field, const QString& text) {
    return exchange::csvText(model::field(model::table(table), QLatin1String(field)), text.isEmpty() ? QVariant() : text);
}

QJsonObject amountsJson(const Amounts& a) {
    return {{"salary", jsonAmount(a.salary)},
            {"net", jsonAmount(a.net)},
            {"award", jsonAmount(a.award)},
            {"total", jsonAmount(a.total())}};
}

int depthColumns(CostDepth depth) { return static_cast<int>(depth) + 1; }

}  // namespace

QString fiscalPeriodText(const QDate& start, const QDate& stop, const QDate& asOf, const QLocale& locale) {
    return QStringLiteral("Fiscal year %1 to %2, as of %3")
        .arg(dateText(start, locale), dateText(stop, locale), dateText(asOf, locale));
}

bool writeCostCsv(const CostReport& report, const TextSink& out, QString* error) {
    using model::TableId;
    TextPieces csv(out);
    error->clear();
    return csv.add(exchange::csvRecord(
               {"line", "Fund_Code", "Program_Code", "Org_Code", "NAME", "salary", "net", "award", "total"})) &&
           report.lines.forEach(
               [&csv](const CostLine& l) {
                   return csv.add(exchange::csvRecord(
                       {kindName(l.kind), csvCode(TableId::Salhist, "Fund_Code", l.fund),
                        csvCode(TableId::Salhist, "Program_Code", l.program),
                        csvCode(TableId::Salhist, "Org_Code", l.org), csvCode(TableId::Salary, "NAME", l.employee),
                        plainAmount(l.paid.salary), plainAmount(l.paid.net), plainAmount(l.paid.award),
                        plainAmount(l.paid.total())}));
               },
               error) &&
           csv.finish();
}

bool writeCostJson(const CostReport& report, const TextSink& out, QString* error) {
    TextPieces pieces(out);
    StreamedJsonObject json({{"report", "cost"},
                             {"as_of", report.asOf.toString(Qt::ISODate)},
                             {"fiscal_start", report.fiscalStart.toString(Qt::ISODate)},
                             {"fiscal_stop", report.fiscalStop.toString(Qt::ISODate)},
                             {"by", costDepthName(report.depth)},
                             {"employees", report.employees},
                             {"total", amountsJson(report.total)}},
                            QStringLiteral("lines"), pieces);
    const auto line = [&](const CostLine& l) {
        QJsonObject o = amountsJson(l.paid);
        o.insert("line", kindName(l.kind));
        if (l.kind != CostLine::Kind::Total) {
            const int codes = l.kind == CostLine::Kind::Row ? depthColumns(report.depth) : depthColumns(l.level);
            const QString values[] = {l.fund, l.program, l.org, l.employee};
            const char* names[] = {"Fund_Code", "Program_Code", "Org_Code", "NAME"};
            for (int i = 0; i < codes; ++i)
                o.insert(QLatin1String(names[i]), values[i]);
        }
        return json.element(o);
    };
    error->clear();
    return json.begin() && report.lines.forEach(line, error) && json.end() && pieces.finish();
}

PageDocument costPages(const CostReport& report, const QLocale& locale, const QDate& made) {
    PageTable table;
    const int codes = depthColumns(report.depth);
    const QString headings[] = {"Fund", "Program", "Org", "Employee"};
    for (int i = 0; i < codes; ++i)
        table.columns.push_back({headings[i], false});
    for (const char* h : {"Salary", "Net increase", "Awards", "Total"})
        table.columns.push_back({QLatin1String(h), true});

    // Made from each line as the pages are laid out: a report of a million lines is never
    // held as rows.
    table.readRows = [lines = report.lines, codes, locale](const std::function<bool(const PageRow&)>& take) {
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
                        row.cells.last() = QStringLiteral("%1 total").arg(row.cells.last());
                        row.strong = row.ruleAbove = true;
                    }
                }
                while (row.cells.size() < codes)
                    row.cells << QString();
                row.cells << moneyText(l.paid.salary, locale) << moneyText(l.paid.net, locale)
                          << moneyText(l.paid.award, locale) << moneyText(l.paid.total(), locale);
                return take(row);
            },
            &error);
    };

    PageFields summary{{"Rows by", costDepthName(report.depth)},
                       {"Employees read", locale.toString(report.employees)},
                       {"Total cost", moneyText(report.total.total(), locale)}};
    return {QStringLiteral("Fiscal-year cost"),
            fiscalPeriodText(report.fiscalStart, report.fiscalStop, report.asOf, locale),
            made,
            {{QString(), summary}, {QString(), std::move(table)}}};
}

}  // namespace salary::reports
