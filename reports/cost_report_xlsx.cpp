#include "cost_report_xlsx.h"

#include "spreadsheet/workbook.h"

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

}  // namespace

bool writeCostXlsx(const CostReport& report, const QString& path, bool force, QString* error) {
    using spreadsheet::Amount;
    spreadsheet::Workbook book;
    const QStringList titles{
        QStringLiteral("Fiscal-year cost"),
        QStringLiteral("Fiscal year %1 to %2, as of %3")
            .arg(report.fiscalStart.toString(Qt::ISODate), report.fiscalStop.toString(Qt::ISODate),
                 report.asOf.toString(Qt::ISODate)),
        QStringLiteral("Rows by %1; %2 employees read").arg(costDepthName(report.depth)).arg(report.employees)};
    if (!book.begin(path, force, model::FileReaders::Umask, error) ||
        !book.addSheet(QStringLiteral("Cost"), titles,
                       {"line", "Fund_Code", "Program_Code", "Org_Code", "NAME", "salary", "net", "award", "total"},
                       error))
        return false;
    QString failure;
    const bool read = report.lines.forEach(
        [&](const CostLine& l) {
            return book.addRow({kindName(l.kind), l.fund, l.program, l.org, l.employee, Amount{l.paid.salary},
                                Amount{l.paid.net}, Amount{l.paid.award}, Amount{l.paid.total()}},
                               &failure);
        },
        error);
    if (!read) {
        if (error->isEmpty())
            *error = failure;
        return false;
    }
    return book.commit(error);
}

}  // namespace salary::reports
