#pragma once

#include "page_document.h"
#include "progress.h"
#include "streamed_text.h"

#include "model/record.h"
#include "model/store.h"
#include "rules/pay_schedule.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace salary::reports {

// What an increase will pay, from a pay schedule: the rate after it (a year's salary)
// and what it adds to the pay from its due day up to September 30 of that day's
// fiscal year (or to the separation), when the history has a rate before it.
struct IncreasePrice {
    std::int64_t rateCents = 0;
    std::optional<std::int64_t> costCents;
};

// One increase that falls due: a step (DATE_NEXT_step) or a grade (Date_next_grade).
struct DueLine {
    enum class Increase { Step, Grade };
    QString name;
    Increase increase = Increase::Step;
    QDate due;
    bool pastDue = false;  // the date has passed without the employee being moved on
    QString grade, step, position;
    // From the history row in force on the report's day: blank when none is.
    QString org, fund;
    std::optional<std::int64_t> rateCents;  // Salary_History, of the last row on or before the day that has one
    QDate separation;  // DOS, when known
    std::optional<IncreasePrice> price;  // when a pay schedule prices it
};

// The price of a due increase, from the employee's stored rows; no value when there
// is none for it. The due report leaves the price blank without a pricer.
using PriceIncrease = std::function<std::optional<IncreasePrice>(
    const DueLine& line, const model::Record& salary, const model::Record* personal,
    const std::vector<model::Record>& history)>;

// Prices a step increase by the schedule, as calc::nextIncreaseCost computes it; a
// grade increase, and a step the schedule refuses, have no price.
PriceIncrease priceBySchedule(const rules::PaySchedule& schedule);
// priceBySchedule of the store's pay schedule; *price left empty when the store holds
// no schedule rows. False with *error set when the schedule cannot be read or taken.
bool priceByStoredSchedule(const model::Store& store, PriceIncrease* price, QString* error);

struct DueSorted;

// The lines of a due report in order, read as often as needed from a sort that stays
// small in memory however large the office.
class DueLines {
public:
    DueLines() = default;
    explicit DueLines(std::shared_ptr<const DueSorted> sorted) : sorted_(std::move(sorted)) {}

    using Take = std::function<bool(const DueLine&)>;
    // False when take stops (*error empty) or the sort cannot be read back (*error set).
    bool forEach(const Take& take, QString* error) const;

private:
    std::shared_ptr<const DueSorted> sorted_;
};

// Every increase due within `within` days of asOf (asOf itself included), and every
// one whose date lies before asOf, however old, by date. Employees separated before
// asOf are left out.
struct DueReport {
    QDate asOf;
    QDate fiscalStop;  // September 30 of asOf's fiscal year: what the price's cost runs to
    int within = 90;
    qint64 employees = 0;  // read
    DueLines lines;  // by Org_Code, in each the past due first, then by date, on one day in NAME order
    qint64 increases = 0, pastDue = 0;  // lines, and of them past due
};

inline constexpr int kLongestDueWindow = 3660;  // days: ten years

bool buildDueReport(model::Store& store, const QDate& asOf, int within, DueReport* report, QString* error,
                    const Progress& progress = {}, const PriceIncrease& price = {});

// Each writes the report a line at a time, with the signed number of days to the due
// date (negative when past due). False when the lines cannot be read back (*error
// set) or out refuses them (*error empty).
bool writeDueCsv(const DueReport& report, const TextSink& out, QString* error);
bool writeDueJson(const DueReport& report, const TextSink& out, QString* error);
// Grouped by Org_Code, a past due line saying how many days overdue. The table's rows
// are read from the report as the pages are laid out.
PageDocument duePages(const DueReport& report, const QLocale& locale, const QDate& made);

}  // namespace salary::reports
