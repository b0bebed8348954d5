/*
 * Finds the step and grade increases that fall due by a given day, prices them when a pricer is
 * supplied, and presents them as CSV, JSON or pages. buildDueReport takes the employees one at a
 * time and adds a line per increase to a sorted map that can spill to disk. The three outputs read
 * that map back through DueLines::forEach, so they share one order and need not hold the lines in
 * memory. Pricing happens during the build, while the employee's rows are at hand, because a line
 * keeps no history.
 */
#include "due_report.h"

#include "amounts.h"
#include "employee_reading.h"
#include "spilled_map.h"

#include "calc/increase_cost.h"
#include "calc/stored_schedule.h"

#include "model/date_values.h"
#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"
#include "model/schema.h"
#include "rules/calendar.h"
#include "rules/money.h"

#include <QJsonObject>

#include <tuple>

namespace salary::reports {

// How lines set aside on disk are written, for the sort alone.
QDataStream& operator<<(QDataStream& out, const DueLine& l);
QDataStream& operator>>(QDataStream& in, DueLine& l);
// Field order and types here must match operator>> exactly, since nothing in the stream names a
// field. The rate goes out as a flag and a number, the number being 0 when there is no rate, so a
// missing rate and a rate of zero stay distinct.
QDataStream& operator<<(QDataStream& out, const DueLine& l) {
    out << l.name << (l.increase == DueLine::Increase::Grade) << l.due << l.pastDue << l.grade << l.step
        << l.position << l.org << l.fund << l.rateCents.has_value() << qint64(l.rateCents.value_or(0))
        << l.separation << l.price.has_value();
    // These fields exist only when the flag just written is true, and the reader tests that flag
    // before asking for them. The cost has a flag of its own because a price can have a rate and
    // no cost.
    if (l.price)
        out << qint64(l.price->rateCents) << l.price->costCents.has_value() << qint64(l.price->costCents.value_or(0));
    return out;
}
// The flags and amounts are read into locals first, then turned back into the enum and the
// optionals.
QDataStream& operator>>(QDataStream& in, DueLine& l) {
    bool grade = false, rated = false, priced = false;
    qint64 rate = 0;
    in >> l.name >> grade >> l.due >> l.pastDue >> l.grade >> l.step >> l.position >> l.org >> l.fund >> rated >>
        rate >> l.separation >> priced;
    l.increase = grade ? DueLine::Increase::Grade : DueLine::Increase::Step;
    l.rateCents = rated ? std::optional<std::int64_t>(rate) : std::nullopt;
    // Drops a price that l held before the read, so a reused line does not keep it when the stream
    // has none.
    l.price.reset();
    if (priced) {
        qint64 after = 0, cost = 0;
        bool costed = false;
        in >> after >> costed >> cost;
        l.price = IncreasePrice{after, costed ? std::optional<std::int64_t>(cost) : std::nullopt};
    }
    return in;
}

namespace {

// The values of these three enums index the rows read, so each must list its fields in the same
// order as the matching list in dueFields. A field added to one side alone makes every later index
// pick the wrong value.
enum SalaryField { PAY_GRADE, PAY_STEP, POSITION, DATE_NEXT_step, Date_next_grade, DATE_this_step };
enum PersonalField { DOS };
enum HistoryField { Date_History, Salary_History, Fund_Code, Org_Code, PerDay };

const model::BatchFields& dueFields() {
    static const model::BatchFields fields{
        {"PAY_GRADE", "PAY_STEP", "POSITION", "DATE_NEXT_step", "Date_next_grade", "DATE_this_step"},
        {"DOS"},
        {"Date_History", "Salary_History", "Fund_Code", "Org_Code", "PerDay"},
        {},
        {}};
    return fields;
}

// The employee's rows as records of the fields read, for a pricer.
struct EmployeeRecords {
    model::Record salary;
    std::optional<model::Record> personal;
    std::vector<model::Record> history;
};

// Pairs names with values by position, stopping at the shorter list. NAME is set separately
// because it is held beside the rows and not among the fields asked for.
EmployeeRecords recordsOf(const model::EmployeeRows& e) {
    const auto recordOf = [&e](model::TableId id, const QStringList& names, const QVariantList& values) {
        model::Record r = model::Record::blank(id);
        r.setValue("NAME", e.name);
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            r.setValue(names[i], values[i]);
        return r;
    };
    const model::BatchFields& f = dueFields();
    EmployeeRecords r{recordOf(model::TableId::Salary, f.salary, e.salary), std::nullopt, {}};
    // DOS is the only personal field read, so when it is null there is nothing to record, and the
    // pricer gets a null pointer for the personal record.
    if (!e.personal[DOS].isNull())
        r.personal = recordOf(model::TableId::Salpers, f.salpers, e.personal);
    for (const QVariantList& row : e.history)
        r.history.push_back(recordOf(model::TableId::Salhist, f.salhist, row));
    return r;
}

QString increaseName(DueLine::Increase i) {
    return i == DueLine::Increase::Step ? QStringLiteral("step") : QStringLiteral("grade");
}

// Null and empty text are both passed on as a null value, so a code missing from its row and one
// stored as an empty string are written alike.
QString csvText(model::TableId table, const char* fieldName, const QVariant& value) {
    const bool blank = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    return exchange::csvText(model::field(model::table(table), QLatin1String(fieldName)), blank ? QVariant() : value);
}

QString optionalAmount(const std::optional<std::int64_t>& cents) { return cents ? plainAmount(*cents) : QString(); }
// An absent amount becomes an explicit null, so the key is present in every JSON line.
QJsonValue optionalJson(const std::optional<std::int64_t>& cents) {
    return cents ? jsonAmount(*cents) : QJsonValue(QJsonValue::Null);
}
std::optional<std::int64_t> rateAfter(const DueLine& l) {
    return l.price ? std::optional(l.price->rateCents) : std::nullopt;
}
// Empty in two cases: the line has no price, or its price has a rate but no cost.
std::optional<std::int64_t> costOf(const DueLine& l) { return l.price ? l.price->costCents : std::nullopt; }

// The last history row dated on or before day that has the field, or any field when
// none is named; the rows come in Date_History order.
const QVariantList* lastRowBy(const model::EmployeeRows& e, const QDate& day, std::optional<HistoryField> with = {}) {
    // Each match replaces the one before, so among rows of the same date the last one wins. With
    // rows dated 10/01/1997, 01/01/1998 and 04/01/1998 and the day 03/16/1998, the second is
    // found. The result points into e.history and must not outlive e; it is null when no row
    // qualifies.
    const QVariantList* found = nullptr;
    for (const QVariantList& row : e.history)
        if (!row[Date_History].isNull() && row[Date_History].toDate() <= day && (!with || !row[*with].isNull()))
            found = &row;
    return found;
}

// Lines kept for more than this are set aside on disk, a sorted run at a time.
constexpr std::size_t kHeldLines = 50000;

// A line's place: its organisation, the past due before the rest, its date, then the
// order it was met in, which is NAME order.
struct DuePlace {
    QString org;
    // False sorts before true, which is what puts the past due lines first within an organisation.
    bool upcoming = false;
    qint64 day = 0;
    // Makes every place unique, so two lines of one organisation and date are both kept.
    qint64 met = 0;
    bool operator<(const DuePlace& o) const {
        return std::tie(org, upcoming, day, met) < std::tie(o.org, o.upcoming, o.day, o.met);
    }
};

QDataStream& operator<<(QDataStream& out, const DuePlace& p) { return out << p.org << p.upcoming << p.day << p.met; }
QDataStream& operator>>(QDataStream& in, DuePlace& p) { return in >> p.org >> p.upcoming >> p.day >> p.met; }
}  // namespace

struct DueSorted {
    // Places are never met twice.
    SpilledMap<DuePlace, DueLine> lines{kHeldLines, [](DueLine&, const DueLine&) {}};
};

// A DueLines without a map counts as an empty list and succeeds. The walk reports false when take
// refuses a line as well as when reading back fails.
bool DueLines::forEach(const Take& take, QString* error) const {
    error->clear();
    return !sorted_ || sorted_->lines.forEach([&take](const DuePlace&, const DueLine& l) { return take(l); }, error);
}

bool buildDueReport(model::Store& store, const QDate& asOf, int within, DueReport* report, QString* error,
                    const Progress& progress, const PriceIncrease& price) {
    *report = DueReport{asOf, model::fromYmd(rules::FiscalYearOf(model::toYmd(asOf)).FiscalStop), within, 0, {}, 0, 0};
    // The last day is itself included: 03/16/1998 with 30 days reaches 04/15/1998.
    const QDate last = asOf.addDays(within);
    auto sorted = std::make_shared<DueSorted>();
    const auto take = [&](const model::EmployeeRows& e, QString* failure) {
        const QVariant& dos = e.personal[DOS];
        // Only a separation before the report's day drops the employee. One on that day or later
        // keeps the lines, and its date is shown on them, even when the increase falls due after
        // it.
        if (!dos.isNull() && dos.toDate() < asOf)
            return true;
        // The codes are the row in force's; a row without a salary (an award) leaves the
        // rate before it in force.
        const QVariantList* inForce = lastRowBy(e, asOf);
        // For example, a salary row of 30000 dated 10/01/1997 followed by an award row dated
        // 02/01/1998 gives the award row's codes and the rate 30000. Either pointer is null when
        // no row qualifies, which leaves the codes blank or the rate absent.
        const QVariantList* rated = lastRowBy(e, asOf, Salary_History);
        std::optional<EmployeeRecords> records;  // made once, for a pricer
        for (const auto& [field, increase] : {std::pair{DATE_NEXT_step, DueLine::Increase::Step},
                                              std::pair{Date_next_grade, DueLine::Increase::Grade}}) {
            const QVariant& due = e.salary[field];
            // There is no lower limit: a date long past is still reported, as past due.
            if (due.isNull() || due.toDate() > last)
                continue;
            // Past due is strictly before the report's day, so an increase due on the day itself
            // counts as upcoming.
            DueLine line{e.name,
                         increase,
                         due.toDate(),
                         due.toDate() < asOf,
                         e.salary[PAY_GRADE].toString(),
                         e.salary[PAY_STEP].toString(),
                         e.salary[POSITION].toString(),
                         inForce ? (*inForce)[Org_Code].toString() : QString(),
                         inForce ? (*inForce)[Fund_Code].toString() : QString(),
                         rated ? std::optional(rules::ToCents((*rated)[Salary_History].toDouble())) : std::nullopt,
                         dos.isNull() ? QDate() : dos.toDate(),
                         std::nullopt};
            if (price) {
                // The records cost work to build, so they are made only if some increase needs
                // pricing, and an employee with both a step and a grade increase due shares one
                // set.
                if (!records)
                    records = recordsOf(e);
                line.price = price(line, records->salary, records->personal ? &*records->personal : nullptr,
                                   records->history);
            }
            // The running count doubles as the order met: 0 for the first line, 1 for the next. It
            // must go up only after the add and once per line, or places would repeat and lines be
            // lost. Step is tried before grade, so on an equal date the step line comes first.
            if (!sorted->lines.add({line.org, !line.pastDue, line.due.toJulianDay(), report->increases}, line,
                                   failure))
                return false;
            ++report->increases;
            report->pastDue += line.pastDue ? 1 : 0;
        }
        return true;
    };
    if (!readEveryEmployee(store, dueFields(), progress, &report->employees, take, error))
        return false;
    // The lines are handed over only after every employee has been read, so a failed build leaves
    // the report without lines, though its counts may already have moved.
    report->lines = DueLines(std::move(sorted));
    return true;
}

// The pricer keeps its own copy of the schedule, so it can be used after the argument is gone. It
// prices step increases only; a grade line, or a step for which no next increase is found, stays
// unpriced and its columns are left empty.
PriceIncrease priceBySchedule(const rules::PaySchedule& schedule) {
    return [schedule](const DueLine& line, const model::Record& salary, const model::Record* personal,
                      const std::vector<model::Record>& history) -> std::optional<IncreasePrice> {
        if (line.increase != DueLine::Increase::Step)
            return std::nullopt;
        const auto cost = calc::nextIncreaseCost(schedule, salary, personal, history);
        if (!cost)
            return std::nullopt;
        // The new rate is the annual amount in cents, the unit in which the line holds its current
        // rate.
        return IncreasePrice{cost->increase.AnnualCents, cost->addedCents};
    };
}

// A stored schedule without rows is not an error: it gives an empty pricer, which buildDueReport
// tests for and then leaves the lines unpriced. When the schedule cannot be had the result is
// false and *price is untouched.
bool priceByStoredSchedule(const model::Store& store, PriceIncrease* price, QString* error) {
    const auto schedule = calc::storedSchedule(store, error);
    if (!schedule)
        return false;
    *price = schedule->Rows().empty() ? PriceIncrease() : priceBySchedule(*schedule);
    return true;
}

bool writeDueCsv(const DueReport& report, const TextSink& out, QString* error) {
    using model::TableId;
    // The header, the lines and finish are joined with &&, so the first refusal stops the writing
    // and finish is reached only after every line was accepted.
    TextPieces csv(out);
    error->clear();
    return csv.add(exchange::csvRecord({"due", "past_due", "days", "increase", "NAME", "Org_Code", "Fund_Code",
                                        "PAY_GRADE", "PAY_STEP", "POSITION", "DOS", "rate", "rate_after",
                                        "increase_cost"})) &&
           report.lines.forEach(
               [&](const DueLine& l) {
                   // The values follow the header's order by position. The days are signed: with
                   // the report on 03/16/1998, a line due 03/10/1998 gives -6.
                   return csv.add(exchange::csvRecord(
                       {l.due.toString(Qt::ISODate), l.pastDue ? "true" : "false",
                        QString::number(report.asOf.daysTo(l.due)), increaseName(l.increase),
                        csvText(TableId::Salary, "NAME", l.name), csvText(TableId::Salhist, "Org_Code", l.org),
                        csvText(TableId::Salhist, "Fund_Code", l.fund), csvText(TableId::Salary, "PAY_GRADE", l.grade),
                        csvText(TableId::Salary, "PAY_STEP", l.step), csvText(TableId::Salary, "POSITION", l.position),
                        csvText(TableId::Salpers, "DOS", l.separation.isValid() ? QVariant(l.separation) : QVariant()),
                        optionalAmount(l.rateCents), optionalAmount(rateAfter(l)), optionalAmount(costOf(l))}));
               },
               error) &&
           csv.finish();
}

bool writeDueJson(const DueReport& report, const TextSink& out, QString* error) {
    TextPieces pieces(out);
    StreamedJsonObject json({{"report", "due"},
                             {"as_of", report.asOf.toString(Qt::ISODate)},
                             {"fiscal_stop", report.fiscalStop.toString(Qt::ISODate)},
                             {"within", report.within},
                             {"employees", report.employees}},
                            QStringLiteral("lines"), pieces);
    const auto line = [&](const DueLine& l) {
        // Codes go out as the line holds them, so a blank one is an empty string, while a missing
        // DOS, rate or price is null.
        return json.element({{"due", l.due.toString(Qt::ISODate)},
                             {"past_due", l.pastDue},
                             {"days", report.asOf.daysTo(l.due)},
                             {"increase", increaseName(l.increase)},
                             {"NAME", l.name},
                             {"Org_Code", l.org},
                             {"Fund_Code", l.fund},
                             {"PAY_GRADE", l.grade},
                             {"PAY_STEP", l.step},
                             {"POSITION", l.position},
                             {"DOS", l.separation.isValid() ? QJsonValue(l.separation.toString(Qt::ISODate))
                                                            : QJsonValue(QJsonValue::Null)},
                             {"rate", optionalJson(l.rateCents)},
                             {"rate_after", optionalJson(rateAfter(l))},
                             {"increase_cost", optionalJson(costOf(l))}});
    };
    error->clear();
    // The order matters: begin opens the object and its array, each line becomes an element, end
    // closes them, and finish comes last. A failure skips the rest.
    return json.begin() && report.lines.forEach(line, error) && json.end() && pieces.finish();
}

namespace {

// How far the due date is, never a negative number.
QString dueStatusText(qint64 days, const QLocale& locale) {
    if (days == 0)
        return QStringLiteral("due today");
    // The sign is dropped from the number and told in words instead: -6 gives "overdue 6 days" and
    // 1 gives "in 1 day".
    const qint64 n = days < 0 ? -days : days;
    const QString count = QStringLiteral("%1 %2").arg(locale.toString(n), n == 1 ? "day" : "days");
    return days < 0 ? QStringLiteral("overdue %1").arg(count) : QStringLiteral("in %1").arg(count);
}

}  // namespace

PageDocument duePages(const DueReport& report, const QLocale& locale, const QDate& made) {
    PageTable table;
    // The cells of each row below are listed in this order, and a column added here needs a cell
    // there.
    table.columns = {{"Due", false},         {"Status", false},
                     {"Increase", false},    {"Employee", false},
                     {"Grade", false},       {"Step", false},
                     {"Position", false},    {"Fund", false},
                     {"Separation", false},  {"Rate", true},
                     {"Rate after", true},   {"Cost to Sep 30", true}};
    // Made from each line as the pages are laid out: a heading row for each
    // organisation, a rule between its past due lines and the rest.
    table.readRows = [lines = report.lines, asOf = report.asOf,
                      locale](const std::function<bool(const PageRow&)>& take) {
        // The reader runs after duePages has returned, so it captures the lines, the day and the
        // locale by value and not the report. These variables start afresh on each call, so the
        // rows can be read more than once.
        QString error;
        std::optional<QString> org;
        bool pastDueBefore = false;
        const auto money = [&](const std::optional<std::int64_t>& cents) {
            return cents ? moneyText(*cents, locale) : QString();
        };
        return lines.forEach(
            [&](const DueLine& l) {
                // The optional starts unset, so the first line gets a heading even when its
                // organisation is blank. One heading per organisation relies on the lines being
                // sorted by organisation first.
                if (!org || *org != l.org) {
                    org = l.org;
                    // Without this reset, an organisation with only upcoming lines would get a
                    // rule under its heading whenever the one before it ended with a past due
                    // line.
                    pastDueBefore = false;
                    PageRow heading{{QStringLiteral("Org %1").arg(l.org.isEmpty() ? QStringLiteral("(blank)") : l.org)},
                                    true, 0, false, true};
                    if (!take(heading))
                        return false;
                }
                PageRow row{{dateText(l.due, locale), dueStatusText(asOf.daysTo(l.due), locale),
                             l.increase == DueLine::Increase::Step ? QStringLiteral("Step") : QStringLiteral("Grade"),
                             l.name, l.grade, l.step, l.position, l.fund, dateText(l.separation, locale),
                             money(l.rateCents), money(rateAfter(l)), money(costOf(l))},
                            l.pastDue, 1};
                // With two past due lines and then two upcoming ones, only the third line gets the
                // rule.
                row.ruleAbove = pastDueBefore && !l.pastDue;
                pastDueBefore = l.pastDue;
                return take(row);
            },
            &error);
    };
    // The two counts do not overlap: 12 lines of which 3 are past due show as 9 increases due and
    // 3 past due.
    PageFields summary{{"Due within", QStringLiteral("%1 days").arg(locale.toString(report.within))},
                       {"Increases due", locale.toString(report.increases - report.pastDue)},
                       {"Past due", locale.toString(report.pastDue)},
                       {"Employees read", locale.toString(report.employees)}};
    return {QStringLiteral("Due step and grade increases"),
            QStringLiteral("As of %1, to %2").arg(dateText(report.asOf, locale),
                                                 dateText(report.asOf.addDays(report.within), locale)),
            made,
            {{QString(), summary}, {QString(), std::move(table)}},
            false,
            true};
}

}  // namespace salary::reports
