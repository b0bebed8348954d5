/*
 * Adds up what history rows paid over chosen days of one fiscal year, by fund, program, org and
 * employee, and accounts for the gap to the stored totals. buildCostReport takes the employees one
 * at a time, puts the cost of the rows kept under their codes in a sorted map that can spill to
 * disk, and keeps the grand total and the reconciliation beside it. CostLines then walks that map
 * in key order and makes rows, subtotals and total on the fly. projectStoredStepIncreases has to
 * run before the build, since it sets the fields read and the due increases.
 */
#include "cost_report.h"

#include "calc/employee_calc.h"
#include "calc/pay_rates.h"
#include "calc/step_increases.h"
#include "calc/stored_schedule.h"
#include "model/date_values.h"
#include "model/record.h"
#include "model/schema.h"
#include "rules/money.h"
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
    // qint64 and std::int64_t can be different types of one width, and a reference to one does not
    // bind to the other, so the values are read into locals first.
    qint64 salary = 0, net = 0, award = 0;
    in >> salary >> net >> award;
    a = {salary, net, award};
    return in;
}
QDataStream& operator<<(QDataStream& out, const CostAmounts& a);
QDataStream& operator>>(QDataStream& in, CostAmounts& a);
QDataStream& operator<<(QDataStream& out, const CostAmounts& a) {
    // The number of parts goes first so that reading knows how many follow; a quint8 is enough,
    // since partsOf makes twelve at most.
    out << a.paid << a.previous << static_cast<quint8>(a.parts.size());
    for (const Amounts& part : a.parts)
        out << part;
    return out;
}
QDataStream& operator>>(QDataStream& in, CostAmounts& a) {
    quint8 parts = 0;
    in >> a.paid >> a.previous >> parts;
    a.parts.assign(parts, Amounts{});
    for (Amounts& part : a.parts)
        in >> part;
    return in;
}

// Tested amount by amount, not by total: a salary of 100 and a net of -100 add up to nothing but
// are still a cost to show.
bool CostAmounts::isZero() const {
    for (const Amounts& part : parts)
        if (!part.isZero())
            return false;
    return paid.isZero() && previous.isZero();
}

CostAmounts& CostAmounts::operator+=(const CostAmounts& more) {
    paid += more.paid;
    previous += more.previous;
    // A sum that starts empty, as the open levels in CostLines::forEach do, has no parts yet and
    // grows to the number the first cost brings.
    if (parts.size() < more.parts.size())
        parts.resize(more.parts.size());
    for (std::size_t i = 0; i < more.parts.size(); ++i)
        parts[i] += more.parts[i];
    return *this;
}

namespace {

const QStringList& codeFields() {
    static const QStringList codes{"Fund_Code", "Program_Code", "Org_Code"};
    return codes;
}

// What the report reads: what the calculations read, the codes of each history row,
// then what the due increases are found from.
model::BatchFields readFields(const model::BatchFields& dueReads) {
    // The codes come before the history fields of the due increases, so their positions do not
    // depend on what a request adds.
    return calc::fieldsAnd({dueReads.salary, dueReads.salpers, codeFields() + dueReads.salhist, {}, {}});
}

// Where the codes and the stored totals stand in what is read, found by name once.
struct Positions {
    qsizetype fund, program, org;
    qsizetype totalPay, totalNet;
};
const Positions& at() {
    // If the calculations read ten history fields, 0 to 9, the codes stand at 10, 11 and 12; this
    // holds only while readFields puts them straight after those fields.
    static const Positions positions{
        calc::fields().salhist.size(), calc::fields().salhist.size() + 1, calc::fields().salhist.size() + 2,
        model::positionIn(calc::fields().salaryResults, "TotalPay"),
        model::positionIn(calc::fields().salaryResults, "TotalNet")};
    return positions;
}

// Sums kept for more lines than this are set aside on disk, a sorted run at a time.
constexpr std::size_t kHeldSums = 50000;

// The codes a sum is kept under, down to the report's depth; blank below it.
struct CostKey {
    QString fund, program, org, employee;
    bool operator<(const CostKey& o) const {
        // Fund first, employee last: CostLines::forEach needs the rows of a fund, and of a program
        // within it, to lie together. A blank code sorts before the others.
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
    // The outermost difference decides: from A/P1/O1 to A/P2/O1 the answer is 1 although the orgs
    // are equal, because an org belongs to its program.
    if (a.fund != b.fund)
        return 0;
    if (a.program != b.program)
        return 1;
    return a.org != b.org ? 2 : 3;
}

// A code as the report groups and shows it; the stored value is left as it is.
QString codeOf(const QVariant& stored) { return stored.toString().trimmed(); }

bool keeps(const std::optional<QString>& wanted, const QString& code) { return !wanted || wanted->trimmed() == code; }

Amounts amountsOf(const rules::RowPay& p) { return {p.SalaryCents, p.NetCents, p.AwardCents}; }

std::int64_t storedTotal(const model::EmployeeRows& rows) {
    const auto cents = [&rows](qsizetype i) {
        // A result that is missing or is not a number counts as zero, so the employee still takes
        // part in the control total.
        const auto value = i < rows.storedSalaryResults.size() ? model::numberOf(rows.storedSalaryResults[i])
                                                               : std::nullopt;
        return value ? rules::ToCents(*value) : std::int64_t{0};
    };
    return rules::AddCents(cents(at().totalPay), cents(at().totalNet));
}

// The parts each line shows: the twelve months of the year, or the days to the
// report's day and those after it when days after it are reported; within the days
// reported.
std::vector<CostPart> partsOf(const CostReport& r, const QDate& through) {
    std::vector<CostPart> parts;
    const auto within = [&r](const QDate& first, const QDate& last) {
        // A month outside the days reported stays in the list as an empty part: for January 15 to
        // March 31, October becomes January 15 to the October 31 before it. Dropping it would
        // shift the months after it, which are named by index.
        return CostPart{std::max(first, r.first), std::min(last, r.last)};
    };
    if (r.byMonth) {
        for (int m = 0; m < 12; ++m) {
            const QDate start = r.fiscalStart.addMonths(m);
            parts.push_back(within(start, start.addMonths(1).addDays(-1)));
        }
    } else if (r.projection) {
        // With the report's day on June 15 and July alone reported, the first part runs from July
        // 1 to June 15 and is empty, and the second is clipped to July.
        parts.push_back(within(r.first, through));
        parts.push_back(within(through.addDays(1), r.last));
    }
    return parts;
}

}  // namespace

struct CostSums {
    SpilledMap<CostKey, CostAmounts> sums{kHeldSums, [](CostAmounts& into, const CostAmounts& more) { into += more; }};
};

bool CostLines::forEach(const Take& take, QString* error) const {
    error->clear();
    using Kind = CostLine::Kind;
    const CostLine total{Kind::Total, CostDepth::Fund, {}, {}, {}, {}, total_};
    if (!sums_)
        return take(total);
    // What the fund, program and org being read have summed so far.
    CostAmounts open[3];
    std::optional<CostKey> last;
    // Ends the levels from the org up to level: each level above the rows' depth closes
    // with its subtotal.
    const auto close = [&](int level) {
        // Works from the inside out. At depth Org a change of fund gives the program's subtotal,
        // then the fund's; the org has none, since its rows are already its totals. Level 3 closes
        // nothing.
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
        [&](const CostKey& key, const CostAmounts& cost) {
            // The old levels close before the new row is added to the sums; otherwise its cost
            // would land in the subtotal of the code before.
            if (last && !close(levelParting(*last, key)))
                return false;
            if (!take({Kind::Row, depth_, key.fund, key.program, key.org, key.employee, cost}))
                return false;
            for (CostAmounts& sum : open)
                sum += cost;
            last = key;
            return true;
        },
        error);
    // No further key comes to close the last levels, so they are closed here, unless there was no
    // row at all; the total follows only when everything before it was taken.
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

CostRequest CostRequest::yearTo(const QDate& day, CostDepth depth) {
    CostRequest r;
    r.first = model::fromYmd(rules::FiscalYearOf(model::toYmd(day)).FiscalStart);
    r.last = r.through = day;
    r.depth = depth;
    return r;
}

QDate yearBefore(const QDate& day) { return day.addYears(-1); }

QDate fiscalStartOf(const QDate& day) { return model::fromYmd(rules::FiscalYearOf(model::toYmd(day)).FiscalStart); }
QDate fiscalStopOf(const QDate& day) { return model::fromYmd(rules::FiscalYearOf(model::toYmd(day)).FiscalStop); }

QString costDaysFault(const QDate& first, const QDate& last) {
    const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
    if (first > last)
        return QStringLiteral("The first day, %1, is after the last day, %2.").arg(iso(first), iso(last));
    if (fiscalStartOf(first) != fiscalStartOf(last))
        return QStringLiteral("%1 to %2 crosses from September 30 into October 1: a cost report covers days of one "
                              "fiscal year, October 1 to September 30. Make one report for each fiscal year.")
            .arg(iso(first), iso(last));
    return {};
}

bool projectStoredStepIncreases(const model::Store& store, CostRequest* request, QString* error) {
    const auto schedule = calc::storedSchedule(store, error);
    if (!schedule)
        return false;
    if (schedule->Rows().empty())
        return true;
    // Static because the function stored in dueOf uses both lists after this call has returned.
    static const QStringList salaryReads{"PAY_GRADE", "PAY_STEP", "DATE_this_step", "DATE_NEXT_step"};
    static const QStringList salpersReads{"DOS"};
    request->dueReads = {salaryReads, salpersReads, {}, {}, {}};
    const rules::Date through = model::toYmd(request->through);
    // The schedule and the report's day are captured by value for the same reason; a later change
    // of request->through does not reach them, so it has to be set first.
    request->dueOf = [schedule = *schedule, through](const model::EmployeeRows& rows, const QDate&, const QDate& last) {
        // What the step rules read, where readFields puts it: after the calculations' own.
        const auto recordOf = [](model::TableId id, const QVariantList& values, qsizetype from,
                                 const QStringList& names) {
            model::Record r = model::Record::blank(id);
            for (qsizetype i = 0; i < names.size(); ++i)
                r.setValue(names[i], values.value(from + i));
            return r;
        };
        const model::Record salary =
            recordOf(model::TableId::Salary, rows.salary, calc::fields().salary.size(), salaryReads);
        const model::Record personal =
            recordOf(model::TableId::Salpers, rows.personal, calc::fields().salpers.size(), salpersReads);
        const calc::StepFields step = calc::StepFields::of(salary, &personal);
        calc::DueIncreases due;
        // Those due by the report's day are the history's to hold: only the projected days take them.
        for (const rules::StepIncrease& i : rules::DueStepIncreases(schedule, step.inputs(model::toYmd(last))).Due) {
            // An increase due on the report's day itself is left out; the earliest one taken is
            // due the day after. The schedule's yearly salary in cents becomes a rate per day.
            if (through < i.Due)
                due.push_back({i.Due, rules::FromCents(calc::RatesFromSalary(i.AnnualCents).PerDay)});
        }
        return due;
    };
    return true;
}

bool buildCostReport(model::Store& store, const CostRequest& request, CostReport* report, QString* error,
                     const Progress& progress) {
    const rules::FiscalYear year = rules::FiscalYearOf(model::toYmd(request.last));
    CostReport& r = *report;
    // Cleared first and filled as the work goes on, so after a false return the report is
    // incomplete and must not be shown.
    r = CostReport{};
    r.fiscalStart = model::fromYmd(year.FiscalStart);
    r.fiscalStop = model::fromYmd(year.FiscalStop);
    *error = costDaysFault(request.first, request.last);
    if (!error->isEmpty())
        return false;
    r.first = request.first;
    r.last = request.last;
    // A report's day past the last day is cut back to it: days to June 30 with a through of
    // September 30 give June 30 and no projection.
    r.asOf = std::min(request.through, request.last);
    r.projection = request.last > request.through;
    r.byMonth = request.byMonth;
    r.parts = partsOf(r, request.through);
    r.compare = request.compare;
    r.previousFirst = yearBefore(r.first);
    r.previousLast = yearBefore(r.last);
    r.branch = request.branch;
    r.depth = request.depth;
    // Sized now, so that a report without any cost still has a total for every part heading.
    r.total.parts.resize(r.parts.size());
    CostReconciliation& recon = r.reconciliation;
    recon.day = r.asOf;
    auto withoutHistory = std::make_shared<NamedAmountsList>();
    auto notForTheDay = std::make_shared<NamedAmountsList>();

    const model::BatchFields read = readFields(request.dueReads);
    auto sums = std::make_shared<CostSums>();
    const auto take = [&](const model::EmployeeRows& rows, QString* failure) {
        const std::int64_t stored = storedTotal(rows);
        recon.controlTotal = rules::AddCents(recon.controlTotal, stored);
        if (rows.history.empty()) {
            recon.withoutHistory = rules::AddCents(recon.withoutHistory, stored);
            return withoutHistory->add({rows.name, stored, 0}, failure);
        }
        const calc::DueIncreases due = request.dueOf ? request.dueOf(rows, r.fiscalStart, r.last) : calc::DueIncreases{};
        const auto between = [&](const QDate& first, const QDate& last, const calc::DueIncreases& increases) {
            // One entry per history row, in the same order, is what the loop below counts on:
            // paid, the parts, previous and toTheDay are all indexed by i.
            return calc::RowsPaidBetween(rows, model::toYmd(first), model::toYmd(last), increases);
        };
        const std::vector<rules::RowPay> paid = between(r.first, r.last, due);
        std::vector<std::vector<rules::RowPay>> parts;
        for (const CostPart& part : r.parts)
            parts.push_back(between(part.first, part.last, due));
        const std::vector<rules::RowPay> previous =
            r.compare ? between(r.previousFirst, r.previousLast, {}) : std::vector<rules::RowPay>();
        // The results as the store would hold them for the day: the year to it, without
        // any increase the history does not hold; for the year to the day, the lines' own.
        const bool yearToTheDay = r.first == r.fiscalStart && r.last == r.asOf && due.empty();
        const std::vector<rules::RowPay> toTheDay = yearToTheDay ? paid : between(r.fiscalStart, r.asOf, {});

        std::int64_t computed = 0;
        bool hasCost = false;
        for (std::size_t i = 0; i < rows.history.size(); ++i) {
            const std::int64_t dayCost = amountsOf(toTheDay[i]).total();
            // Summed over rows of all branches, because the stored totals it is compared with are
            // not split by code.
            computed = rules::AddCents(computed, dayCost);
            const QVariantList& h = rows.history[i];
            const CostKey codes{codeOf(h[at().fund]), codeOf(h[at().program]), codeOf(h[at().org]), {}};
            const bool lacksCode = codes.fund.isEmpty() || codes.program.isEmpty() || codes.org.isEmpty();
            // Counts rows outside the branch and rows that paid nothing too; their cost, further
            // down, is taken for the kept rows alone.
            recon.rowsWithoutCodes += lacksCode ? 1 : 0;
            if (!keeps(r.branch.fund, codes.fund) || !keeps(r.branch.program, codes.program) ||
                !keeps(r.branch.org, codes.org)) {
                recon.otherBranches = rules::AddCents(recon.otherBranches, dayCost);
                continue;
            }
            CostAmounts cost{amountsOf(paid[i]), {}, {}};
            for (const auto& part : parts)
                cost.parts.push_back(amountsOf(part[i]));
            if (r.compare)
                cost.previous = amountsOf(previous[i]);
            // Comes before the zero check, because a row can have paid to the day but not in the
            // days reported. A row with $600.00 to the day and $250.00 reported adds $350.00; with
            // $900.00 reported in a projection it adds minus $300.00.
            recon.otherDays = rules::AddCents(recon.otherDays, dayCost - cost.paid.total());
            if (lacksCode)
                recon.rowsWithoutCodesPaid += cost.paid;
            hasCost = hasCost || !cost.paid.isZero();
            if (cost.isZero())
                continue;
            const auto down = [&](const QString& code, CostDepth from) { return r.depth >= from ? code : QString(); };
            // Codes below the depth are left blank, so that rows merge: at depth Program, orgs O1
            // and O2 of one program share a key.
            const CostKey key{codes.fund, down(codes.program, CostDepth::Program), down(codes.org, CostDepth::Org),
                              r.depth == CostDepth::Employee ? rows.name : QString()};
            if (!sums->sums.add(key, cost, failure))
                return false;
            r.total += cost;
        }
        recon.employeesWithCost += hasCost ? 1 : 0;
        if (stored != computed) {
            // Stored $5,000.00 against $4,900.00 computed adds $100.00; a stored total below the
            // computed one takes away.
            recon.storedNotForTheDay = rules::AddCents(recon.storedNotForTheDay, stored - computed);
            return notForTheDay->add({rows.name, stored, computed}, failure);
        }
        return true;
    };
    if (!readEveryEmployee(store, read, progress, &r.employees, take, error) || !withoutHistory->finish(error) ||
        !notForTheDay->finish(error))
        return false;
    recon.employeesRead = r.employees;
    recon.employeesWithoutHistory = std::move(withoutHistory);
    recon.employeesNotForTheDay = std::move(notForTheDay);
    r.lines = CostLines(std::move(sums), r.depth, r.total);
    return true;
}

}  // namespace salary::reports
