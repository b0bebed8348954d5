#include "due_report_xlsx.h"

#include "line_rows.h"

#include "spreadsheet/workbook.h"

namespace salary::reports {
namespace {

spreadsheet::Cell amountCell(const std::optional<std::int64_t>& cents) {
    return cents ? spreadsheet::Cell(spreadsheet::Amount{*cents}) : spreadsheet::Cell();
}

}  // namespace

bool writeDueXlsx(const DueReport& report, const QString& path, bool force, QString* error) {
    spreadsheet::Workbook book;
    const QStringList titles{QStringLiteral("Due step and grade increases"),
                             QStringLiteral("As of %1, to %2; %3 employees read")
                                 .arg(report.asOf.toString(Qt::ISODate),
                                      report.asOf.addDays(report.within).toString(Qt::ISODate))
                                 .arg(report.employees)};
    if (!book.begin(path, force, model::FileReaders::Umask, error) ||
        !book.addSheet(QStringLiteral("Due"), titles,
                       {"due", "past_due", "days", "increase", "NAME", "Org_Code", "Fund_Code", "PAY_GRADE",
                        "PAY_STEP", "POSITION", "DOS", "rate", "rate_after", "increase_cost"},
                       error))
        return false;
    return writeLineRows(
        book, report.lines,
        [&](const DueLine& l) -> std::vector<spreadsheet::Cell> {
            return {l.due,
                    l.pastDue,
                    static_cast<double>(report.asOf.daysTo(l.due)),
                    QString::fromLatin1(l.increase == DueLine::Increase::Step ? "step" : "grade"),
                    l.name,
                    l.org,
                    l.fund,
                    l.grade,
                    l.step,
                    l.position,
                    l.separation.isValid() ? spreadsheet::Cell(l.separation) : spreadsheet::Cell(),
                    amountCell(l.rateCents),
                    amountCell(l.price ? std::optional(l.price->rateCents) : std::nullopt),
                    amountCell(l.price ? std::optional(l.price->costCents) : std::nullopt)};
        },
        error);
}

}  // namespace salary::reports
