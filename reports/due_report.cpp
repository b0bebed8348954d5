#include "due_report.h"

#include "employee_reading.h"
#include "spilled_map.h"

#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"
#include "model/schema.h"

#include <QJsonObject>

#include <tuple>

namespace salary::reports {

// How lines set aside on disk are written, for the sort alone.
QDataStream& operator<<(QDataStream& out, const DueLine& l);
QDataStream& operator>>(QDataStream& in, DueLine& l);
QDataStream& operator<<(QDataStream& out, const DueLine& l) {
    return out << l.name << (l.increase == DueLine::Increase::Grade) << l.due << l.pastDue << l.grade << l.step
               << l.position;
}
QDataStream& operator>>(QDataStream& in, DueLine& l) {
    bool grade = false;
    in >> l.name >> grade >> l.due >> l.pastDue >> l.grade >> l.step >> l.position;
    l.increase = grade ? DueLine::Increase::Grade : DueLine::Increase::Step;
    return in;
}


namespace {

enum SalaryField { PAY_GRADE, PAY_STEP, POSITION, DATE_NEXT_step, Date_next_grade };
enum PersonalField { DOS };

const model::BatchFields& dueFields() {
    static const model::BatchFields fields{
        {"PAY_GRADE", "PAY_STEP", "POSITION", "DATE_NEXT_step", "Date_next_grade"}, {"DOS"}, {}, {}, {}};
    return fields;
}

QString increaseName(DueLine::Increase i) {
    return i == DueLine::Increase::Step ? QStringLiteral("step") : QStringLiteral("grade");
}

QString csvText(const char* fieldName, const QString& text) {
    return exchange::csvText(model::field(model::table(model::TableId::Salary), QLatin1String(fieldName)),
                             text.isEmpty() ? QVariant() : text);
}

QString daysText(const DueReport& report, const DueLine& l) {
    return QString::number(report.asOf.daysTo(l.due));
}

// Lines kept for more than this are set aside on disk, a sorted run at a time.
constexpr std::size_t kHeldLines = 50000;

// A line's place: its date, then the order it was met in, which is NAME order.
struct DuePlace {
    qint64 day = 0;
    qint64 met = 0;
    bool operator<(const DuePlace& o) const { return std::tie(day, met) < std::tie(o.day, o.met); }
};

QDataStream& operator<<(QDataStream& out, const DuePlace& p) { return out << p.day << p.met; }
QDataStream& operator>>(QDataStream& in, DuePlace& p) { return in >> p.day >> p.met; }
}  // namespace

struct DueSorted {
    // Places are never met twice.
    SpilledMap<DuePlace, DueLine> lines{kHeldLines, [](DueLine&, const DueLine&) {}};
};

bool DueLines::forEach(const Take& take, QString* error) const {
    error->clear();
    return !sorted_ || sorted_->lines.forEach([&take](const DuePlace&, const DueLine& l) { return take(l); }, error);
}

bool buildDueReport(model::Store& store, const QDate& asOf, int within, DueReport* report, QString* error,
                    const Progress& progress) {
    *report = DueReport{asOf, within, 0, {}, 0, 0};
    const QDate last = asOf.addDays(within);
    auto sorted = std::make_shared<DueSorted>();
    const auto take = [&](const model::EmployeeRows& e, QString* failure) {
        const QVariant& dos = e.personal[DOS];
        if (!dos.isNull() && dos.toDate() < asOf)
            return true;
        for (const auto& [field, increase] : {std::pair{DATE_NEXT_step, DueLine::Increase::Step},
                                              std::pair{Date_next_grade, DueLine::Increase::Grade}}) {
            const QVariant& due = e.salary[field];
            if (due.isNull() || due.toDate() > last)
                continue;
            const DueLine line{e.name,
                               increase,
                               due.toDate(),
                               due.toDate() < asOf,
                               e.salary[PAY_GRADE].toString(),
                               e.salary[PAY_STEP].toString(),
                               e.salary[POSITION].toString()};
            if (!sorted->lines.add({line.due.toJulianDay(), report->increases}, line, failure))
                return false;
            ++report->increases;
            report->pastDue += line.pastDue ? 1 : 0;
        }
        return true;
    };
    if (!readEveryEmployee(store, dueFields(), progress, &report->employees, take, error))
        return false;
    report->lines = DueLines(std::move(sorted));
    return true;
}

bool writeDueCsv(const DueReport& report, const TextSink& out, QString* error) {
    TextPieces csv(out);
    error->clear();
    return csv.add(exchange::csvRecord(
               {"due", "status", "days", "increase", "NAME", "PAY_GRADE", "PAY_STEP", "POSITION"})) &&
           report.lines.forEach(
               [&](const DueLine& l) {
                   return csv.add(exchange::csvRecord(
                       {l.due.toString(Qt::ISODate), l.pastDue ? "past due" : "due", daysText(report, l),
                        increaseName(l.increase), csvText("NAME", l.name), csvText("PAY_GRADE", l.grade),
                        csvText("PAY_STEP", l.step), csvText("POSITION", l.position)}));
               },
               error) &&
           csv.finish();
}

bool writeDueJson(const DueReport& report, const TextSink& out, QString* error) {
    TextPieces pieces(out);
    StreamedJsonObject json({{"report", "due"},
                             {"as_of", report.asOf.toString(Qt::ISODate)},
                             {"within", report.within},
                             {"employees", report.employees}},
                            QStringLiteral("lines"), pieces);
    const auto line = [&](const DueLine& l) {
        return json.element({{"due", l.due.toString(Qt::ISODate)},
                             {"past_due", l.pastDue},
                             {"days", report.asOf.daysTo(l.due)},
                             {"increase", increaseName(l.increase)},
                             {"NAME", l.name},
                             {"PAY_GRADE", l.grade},
                             {"PAY_STEP", l.step},
                             {"POSITION", l.position}});
    };
    error->clear();
    return json.begin() && report.lines.forEach(line, error) && json.end() && pieces.finish();
}

PageDocument duePages(const DueReport& report, const QLocale& locale, const QDate& made) {
    PageTable table;
    table.columns = {{"Due", false},     {"Days", true},  {"Status", false}, {"Increase", false},
                     {"Employee", false}, {"Grade", false}, {"Step", false},   {"Position", false}};
    // Made from each line as the pages are laid out.
    table.readRows = [lines = report.lines, asOf = report.asOf,
                      locale](const std::function<bool(const PageRow&)>& take) {
        QString error;
        return lines.forEach(
            [&](const DueLine& l) {
                return take({{dateText(l.due, locale), locale.toString(asOf.daysTo(l.due)),
                              l.pastDue ? QStringLiteral("PAST DUE") : QStringLiteral("due"),
                              l.increase == DueLine::Increase::Step ? QStringLiteral("Step") : QStringLiteral("Grade"),
                              l.name, l.grade, l.step, l.position},
                             l.pastDue});
            },
            &error);
    };
    PageFields summary{{"Due within", QStringLiteral("%1 days").arg(locale.toString(report.within))},
                       {"Increases due", locale.toString(report.increases - report.pastDue)},
                       {"Past due", locale.toString(report.pastDue)},
                       {"Employees read", locale.toString(report.employees)}};
    return {QStringLiteral("Due step and grade increases"),
            QStringLiteral("As of %1, to %2").arg(dateText(report.asOf, locale),
                                                 dateText(report.asOf.addDays(report.within), locale)),
            made,
            {{QString(), summary}, {QString(), std::move(table)}}};
}

}  // namespace salary::reports
