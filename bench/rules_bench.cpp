// Time per CountWorkdays call (closed formula beside the day-by-day walk) and
// per employee for the work-year fraction, the service time and the pay totals.

#include "rules/calendar.h"
#include "rules/fiscal_pay.h"
#include "rules/service_time.h"
#include "rules/work_year.h"

#include "workday_walk.h"

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono;
using salary::rules::Date;

constexpr std::size_t kSamples = 4096;  // a power of two, cycled through
constexpr Date kToday = 1998y / March / 16;

// Built once, on the first call, from a fixed seed, so the formula and the walk are timed on the
// same ranges and runs can be compared. The limit passed, 40 * 366 = 14640 days, is no less than
// 40 years can hold.
const std::vector<std::pair<Date, Date>>& Ranges()
{
    static const std::vector<std::pair<Date, Date>> ranges = [] {
        std::mt19937 rng(40);
        std::vector<std::pair<Date, Date>> r;
        for (std::size_t i = 0; i < kSamples; ++i)
            r.push_back(salary::rules::testing::RandomRange(rng, 40 * 366));
        return r;
    }();
    return ranges;
}

// The function is a template argument rather than a run-time pointer, so the compiler can call it
// directly and the cheap formula is not burdened with an indirect call.
template <int (*Count)(Date, Date)>
void CountWorkdaysOnRandomRanges(benchmark::State& state)
{
    // Fetched before the loop, which keeps generating the samples out of the measured time.
    const auto& ranges = Ranges();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [first, last] = ranges[i++ % kSamples];
        // Without this the compiler could drop a call whose result is unused.
        benchmark::DoNotOptimize(Count(first, last));
    }
}

// Gives the formula the exact signature that the template parameter takes.
int Formula(Date first, Date last)
{
    return salary::rules::CountWorkdays(first, last);
}

BENCHMARK(CountWorkdaysOnRandomRanges<Formula>)->Name("CountWorkdays/formula/upTo40Years");
BENCHMARK(CountWorkdaysOnRandomRanges<salary::rules::testing::WalkWorkdays>)->Name("CountWorkdays/walk/upTo40Years");

struct Employee {
    std::optional<Date> eod, dos;
    salary::rules::FiscalYearPayInputs pay;
};

// Employees who entered up to 40 years before today, with ten history rows
// over the three years before it, some of them awards.
const std::vector<Employee>& Employees()
{
    static const std::vector<Employee> employees = [] {
        // All draws share this one generator, so adding, removing or reordering a draw changes
        // every sample after it and the figures no longer compare with earlier ones.
        std::mt19937 rng(10);
        std::uniform_int_distribution<int> served(0, 40 * 365);
        std::uniform_int_distribution<int> step(30, 110);
        std::uniform_int_distribution<int> rateCents(8000, 30000);
        std::uniform_int_distribution<int> dice(1, 10);
        std::vector<Employee> result;
        for (std::size_t i = 0; i < kSamples; ++i) {
            Employee e;
            e.eod = Date{sys_days{kToday} - days{served(rng)}};
            // About one employee in ten gets a dos; step - 70 runs from -40 to 40, so it falls up
            // to 40 days either side of kToday.
            if (dice(rng) == 1)
                e.dos = Date{sys_days{kToday} + days{step(rng) - 70}};
            // The rows climb from 1095 days before kToday in ten steps of 30 to 110 days, 300 to
            // 1100 in all, so dates strictly ascend and the last may be up to 5 days after kToday.
            sys_days date = sys_days{kToday} - days{3 * 365};
            for (int row = 0; row < 10; ++row) {
                date += days{step(rng)};
                // About two rows in ten are awards, of 400 to 1500 (8000 * 5 / 100.0 up to 30000 *
                // 5 / 100.0); the others carry a daily rate of 80 to 300. A row has one of the
                // two, never both.
                if (dice(rng) <= 2)
                    e.pay.History.push_back({Date{date}, std::nullopt, rateCents(rng) * 5 / 100.0});
                else
                    e.pay.History.push_back({Date{date}, rateCents(rng) / 100.0, std::nullopt});
            }
            e.pay.Net_Pay1 = 2;
            e.pay.Net_Pay2 = 3;
            e.pay.Start_Date = Date{1998y / January / 11};
            e.pay.DOS = e.dos;
            e.pay.Today = kToday;
            result.push_back(std::move(e));
        }
        return result;
    }();
    return employees;
}

void WorkYearFractionPerEmployee(benchmark::State& state)
{
    const auto& employees = Employees();
    std::size_t i = 0;
    for (auto _ : state) {
        const Employee& e = employees[i++ % kSamples];
        benchmark::DoNotOptimize(salary::rules::CalcWorkYearFraction(e.eod, e.dos, kToday));
    }
}

void ServiceTimePerEmployee(benchmark::State& state)
{
    const auto& employees = Employees();
    std::size_t i = 0;
    for (auto _ : state) {
        const Employee& e = employees[i++ % kSamples];
        // Employees() gives every sample an eod, so it is read without a test.
        benchmark::DoNotOptimize(salary::rules::CalcServiceTime(*e.eod, kToday));
    }
}

void PayTotalsPerEmployee(benchmark::State& state)
{
    const auto& employees = Employees();
    std::size_t i = 0;
    for (auto _ : state) {
        const Employee& e = employees[i++ % kSamples];
        benchmark::DoNotOptimize(salary::rules::CalcFiscalYearPay(e.pay));
    }
}

BENCHMARK(WorkYearFractionPerEmployee)->Name("PerEmployee/workYearFraction")->Unit(benchmark::kMicrosecond);
BENCHMARK(ServiceTimePerEmployee)->Name("PerEmployee/serviceTime")->Unit(benchmark::kMicrosecond);
BENCHMARK(PayTotalsPerEmployee)->Name("PerEmployee/payTotals10Rows")->Unit(benchmark::kMicrosecond);

} // namespace
