#include "cost_report.h"

#include "calc/employee_calc.h"
#include "model/date_values.h"
#include "employee_reading.h"

#include <map>

namespace salary::reports {
namespace {

// What the report reads: what the calculations read, and the codes of each history row.
const model::BatchFields& readFields() {
    static const model::BatchFields read = calc::fieldsAnd({{}, {}, {"Fund_Code", "Program_Code", "Org_Code"}, {}, {}});
    return read;
}

// Where the codes stand in a history row read, found by name once.
struct CodePositions {
    qsizetype fund, program, org;
};
const CodePositions& codesAt() {
    static const CodePositions at{model::positionIn(readFields().salhist, "Fund_Code"),
                                  model::positionIn(readFields().salhist, "Program_Code"),
                                  model::positionIn(readFields().salhist, "Org_Code")};
    return at;
}

// fund -> program -> org -> employee -> what they paid.
using ByEmployee = std::map<QString, Amounts>;
using ByOrg = std::map<QString, ByEmployee>;
using ByProgram = std::map<QString, ByOrg>;
using ByFund = std::map<QString, ByProgram>;

Amounts sumOf(const ByEmployee& m) {
    Amounts sum;
    for (const auto& [name, paid] : m)
        sum += paid;
    return sum;
}
template <class Map>
Amounts sumOf(const Map& m) {
    Amounts sum;
    for (const auto& [code, inner] : m)
        sum += sumOf(inner);
    return sum;
}

void addRows(const ByFund& funds, CostDepth depth, std::vector<CostLine>& lines) {
    using Kind = CostLine::Kind;
    const auto line = [&lines](Kind kind, CostDepth level, const Amounts& paid, const QString& fund,
                               const QString& program = {}, const QString& org = {}, const QString& employee = {}) {
        lines.push_back({kind, level, fund, program, org, employee, paid});
    };
    for (const auto& [fund, programs] : funds) {
        if (depth == CostDepth::Fund) {
            line(Kind::Row, CostDepth::Fund, sumOf(programs), fund);
            continue;
        }
        for (const auto& [program, orgs] : programs) {
            if (depth == CostDepth::Program) {
                line(Kind::Row, CostDepth::Program, sumOf(orgs), fund, program);
                continue;
            }
            for (const auto& [org, employees] : orgs) {
                if (depth == CostDepth::Org) {
                    line(Kind::Row, CostDepth::Org, sumOf(employees), fund, program, org);
                    continue;
                }
                for (const auto& [name, paid] : employees)
                    line(Kind::Row, CostDepth::Employee, paid, fund, program, org, name);
                line(Kind::Subtotal, CostDepth::Org, sumOf(employees), fund, program, org);
            }
            if (depth != CostDepth::Program)
                line(Kind::Subtotal, CostDepth::Program, sumOf(orgs), fund, program);
        }
        line(Kind::Subtotal, CostDepth::Fund, sumOf(programs), fund);
    }
}

}  // namespace

std::optional<CostDepth> costDepthNamed(const QString& name) {
    for (CostDepth d : {CostDepth::Fund, CostDepth::Program, CostDepth::Org, CostDepth::Employee})
        if (name == costDepthName(d))
            return d;
    return std::nullopt;
}

QString costDepthName(CostDepth depth) {
    switch (depth) {
    case CostDepth::Fund: return QStringLiteral("fund");
    case CostDepth::Program: return QStringLiteral("program");
    case CostDepth::Org: return QStringLiteral("org");
    case CostDepth::Employee: return QStringLiteral("employee");
    }
    return {};
}

bool buildCostReport(model::Store& store, const QDate& asOf, CostDepth depth, CostReport* report, QString* error,
                     const Progress& progress) {
    const rules::Date day = model::toYmd(asOf);
    const rules::FiscalYear year = rules::FiscalYearOf(day);
    *report = CostReport{asOf, model::fromYmd(year.FiscalStart), model::fromYmd(year.FiscalStop), depth, 0, {}, {}};

    ByFund funds;
    const auto take = [&](const model::EmployeeRows& rows) {
        const calc::EmployeeCalc e = calc::Calculate(rows, day, calc::PayTotals);
        for (std::size_t i = 0; i < e.history.size(); ++i) {
            if (!e.history[i].paid)
                continue;
            const rules::RowPay& p = *e.history[i].paid;
            const Amounts paid{p.SalaryCents, p.NetCents, p.AwardCents};
            if (paid.isZero())
                continue;
            const QVariantList& h = rows.history[i];
            const CodePositions& at = codesAt();
            funds[h[at.fund].toString()][h[at.program].toString()][h[at.org].toString()][rows.name] += paid;
            report->total += paid;
        }
    };
    if (!readEveryEmployee(store, readFields(), progress, &report->employees, take, error))
        return false;
    addRows(funds, depth, report->lines);
    report->lines.push_back({CostLine::Kind::Total, CostDepth::Fund, {}, {}, {}, {}, report->total});
    return true;
}

}  // namespace salary::reports
