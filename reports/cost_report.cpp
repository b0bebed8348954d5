#include "cost_report.h"

#include "calc/employee_calc.h"
#include "model/date_values.h"
#include "employee_reading.h"
#include "spilled_map.h"

#include <optional>
#include <tuple>

namespace salary::reports {

// How sums set aside on disk are written, for the sums' map alone.
QDataStream& operator<<(QDataStream& out, const Amounts& a);
QDataStream& operator>>(QDataStream& in, Amounts& a);
QDataStream& operator<<(QDataStream& out, const Amounts& a) {
    return out << qint64{a.salary} << qint64{a.net} << qint64{a.award};
}
QDataStream& operator>>(QDataStream& in, Amounts& a) {
    qint64 salary = 0, net = 0, award = 0;
    in >> salary >> net >> award;
    a = {salary, net, award};
    return in;
}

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

// Sums kept for more lines than this are set aside on disk, a sorted run at a time.
constexpr std::size_t kHeldSums = 50000;

// The codes a sum is kept under, down to the report's depth; blank below it.
struct CostKey {
    QString fund, program, org, employee;
    bool operator<(const CostKey& o) const {
        return std::tie(fund, program, org, employee) < std::tie(o.fund, o.program, o.org, o.employee);
    }
};

QDataStream& operator<<(QDataStream& out, const CostKey& k) {
    return out << k.fund << k.program << k.org << k.employee;
}
QDataStream& operator>>(QDataStream& in, CostKey& k) { return in >> k.fund >> k.program >> k.org >> k.employee; }

// The first level at which two keys part: 0 the fund, 1 the program, 2 the org; 3 when
// they share all three.
int levelParting(const CostKey& a, const CostKey& b) {
    if (a.fund != b.fund)
        return 0;
    if (a.program != b.program)
        return 1;
    return a.org != b.org ? 2 : 3;
}

}  // namespace

struct CostSums {
    SpilledMap<CostKey, Amounts> sums{kHeldSums, [](Amounts& into, const Amounts& more) { into += more; }};
};

bool CostLines::forEach(const Take& take, QString* error) const {
    error->clear();
    using Kind = CostLine::Kind;
    const CostLine total{Kind::Total, CostDepth::Fund, {}, {}, {}, {}, total_};
    if (!sums_)
        return take(total);
    // What the fund, program and org being read have summed so far.
    Amounts open[3];
    std::optional<CostKey> last;
    // Ends the levels from the org up to level: each level above the rows' depth closes
    // with its subtotal.
    const auto close = [&](int level) {
        for (int l = 2; l >= level; --l) {
            if (l < static_cast<int>(depth_) &&
                !take({Kind::Subtotal, static_cast<CostDepth>(l), last->fund, l >= 1 ? last->program : QString(),
                       l >= 2 ? last->org : QString(), {}, open[l]}))
                return false;
            open[l] = {};
        }
        return true;
    };
    const bool read = sums_->sums.forEach(
        [&](const CostKey& key, const Amounts& paid) {
            if (last && !close(levelParting(*last, key)))
                return false;
            if (!take({Kind::Row, depth_, key.fund, key.program, key.org, key.employee, paid}))
                return false;
            for (Amounts& sum : open)
                sum += paid;
            last = key;
            return true;
        },
        error);
    return read && (!last || close(0)) && take(total);
}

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

    auto sums = std::make_shared<CostSums>();
    const auto take = [&](const model::EmployeeRows& rows, QString* failure) {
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
            const auto code = [&](qsizetype position, CostDepth from) {
                return depth >= from ? h[position].toString() : QString();
            };
            const CostKey key{code(at.fund, CostDepth::Fund), code(at.program, CostDepth::Program),
                              code(at.org, CostDepth::Org), depth == CostDepth::Employee ? rows.name : QString()};
            if (!sums->sums.add(key, paid, failure))
                return false;
            report->total += paid;
        }
        return true;
    };
    if (!readEveryEmployee(store, readFields(), progress, &report->employees, take, error))
        return false;
    report->lines = CostLines(std::move(sums), depth, report->total);
    return true;
}

}  // namespace salary::reports
