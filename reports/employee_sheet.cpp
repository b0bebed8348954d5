#include "employee_sheet.h"

#include "cost_report_output.h"

#include "model/change_log_sql.h"
#include "model/date_values.h"
#include "model/personal_values.h"
#include "rules/money.h"

#include <QJsonArray>

#include <algorithm>

namespace salary::reports {
namespace {

// The history columns on paper, after the date.
const char* const kHistoryColumns[] = {"Salary_History", "PerDay", "Award_Amount", "PD#",
                                       "Remarks", "Fund_Code", "Program_Code", "Org_Code"};

// A withheld value was never read: whether it is blank is not known either.
QString masked(const QString& fieldName, bool mask, const QString& text) {
    return mask && model::isPersonalField(fieldName) ? QString::fromLatin1(model::kWithheldText) : text;
}

// A stored value as paper shows it.
QString shown(const model::FieldDef& f, const QVariant& v, const QLocale& locale) {
    if (v.isNull())
        return {};
    switch (f.type) {
    case model::FieldType::Alpha: return v.toString();
    case model::FieldType::Date: return dateText(v.toDate(), locale);
    case model::FieldType::Logical: return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case model::FieldType::Money: return moneyText(rules::ToCents(v.toDouble()), locale);
    // Up to 15 significant digits keep 0.1 from showing its binary tail; 2087.50 comes out without
    // the trailing zero.
    case model::FieldType::Number:
    case model::FieldType::Bcd: return locale.toString(v.toDouble(), 'g', 15);
    }
    return {};
}

QJsonValue jsonValue(const model::FieldDef& f, const QVariant& v) {
    if (v.isNull())
        return QJsonValue::Null;
    switch (f.type) {
    case model::FieldType::Alpha: return v.toString();
    case model::FieldType::Date: return v.toDate().toString(Qt::ISODate);
    case model::FieldType::Logical: return v.toBool();
    default: return v.toDouble();
    }
}

QJsonObject recordJson(const model::Record& r, bool mask) {
    QJsonObject o;
    const auto fields = r.def().fields;
    for (std::size_t i = 1; i < fields.size(); ++i) {  // NAME is the sheet's own
        const model::FieldDef& f = fields[i];
        const QString name = QLatin1String(f.name);
        const bool hide = mask && model::isPersonalField(name);
        o.insert(name, hide ? QJsonValue(QLatin1String(model::kWithheldText)) : jsonValue(f, r.values[i]));
    }
    return o;
}

QJsonValue optionalNumber(const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue::Null; }

// A row that has no pay result counts as zeros, so callers can add and print it without a test.
Amounts paidOf(const calc::CalculatedRow& row) {
    return row.paid ? Amounts{row.paid->SalaryCents, row.paid->NetCents, row.paid->AwardCents} : Amounts{};
}

}  // namespace

const model::BatchFields& sheetFields() {
    // Built once from the table definitions, so a new column is read without a change here. NAME
    // is left out because EmployeeRows carries it apart, as name.
    static const model::BatchFields fields = [] {
        const auto namesOf = [](model::TableId id) {
            QStringList names;
            for (const model::FieldDef& f : model::table(id).fields)
                if (QLatin1String(f.name) != QLatin1String("NAME"))
                    names << QLatin1String(f.name);
            return names;
        };
        return model::BatchFields{namesOf(model::TableId::Salary), namesOf(model::TableId::Salpers),
                                  namesOf(model::TableId::Salhist), {}, {}};
    }();
    return fields;
}

EmployeeSheet sheetOf(const model::EmployeeRows& rows, const QDate& asOf, bool masked) {
    // Pairs names and values by position, so values must come in the order of sheetFields; surplus
    // names or values are ignored, and a field without a value keeps what blank gave it.
    const auto recordOf = [&rows](model::TableId id, const QStringList& names, const QVariantList& values) {
        model::Record r = model::Record::blank(id);
        r.setValue("NAME", rows.name);
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            r.setValue(names[i], values[i]);
        return r;
    };
    const model::BatchFields& fields = sheetFields();
    EmployeeSheet sheet;
    const rules::FiscalYear year = rules::FiscalYearOf(model::toYmd(asOf));
    sheet.asOf = asOf;
    sheet.fiscalStart = model::fromYmd(year.FiscalStart);
    sheet.fiscalStop = model::fromYmd(year.FiscalStop);
    sheet.masked = masked;
    sheet.salary = recordOf(model::TableId::Salary, fields.salary, rows.salary);
    // An employee without a SALPERS row reads as one whose personal fields are blank.
    if (std::any_of(rows.personal.begin(), rows.personal.end(), [](const QVariant& v) { return !v.isNull(); }))
        sheet.personal = recordOf(model::TableId::Salpers, fields.salpers, rows.personal);
    for (std::size_t i = 0; i < rows.history.size(); ++i) {
        sheet.history.push_back(recordOf(model::TableId::Salhist, fields.salhist, rows.history[i]));
        sheet.history.back().rowId = i < rows.historyRowIds.size() ? rows.historyRowIds[i] : 0;
    }
    // Runs last, on the finished records, with the history in the order of sheet.history. Stored
    // totals in the salary record are not touched; the renderers take the calculated ones.
    sheet.results = calc::Calculate(
        calc::rowsOf(sheet.salary, sheet.personal ? &*sheet.personal : nullptr, sheet.history), model::toYmd(asOf));
    return sheet;
}

bool buildEmployeeSheet(model::Store& store, const QString& name, const QDate& asOf, EmployeeSheet* sheet,
                        QString* error) {
    const auto salary = store.employeeNamed(name);
    if (!salary) {
        *error = store.readError().isEmpty() ? QStringLiteral("There is no employee named \"%1\".").arg(name)
                                             : store.readError();
        return false;
    }
    const auto personal = store.personalOf(name);
    const std::vector<model::Record> history = store.historyOf(name);
    if (!store.readError().isEmpty()) {
        *error = store.readError();
        return false;
    }
    *sheet = sheetOf(calc::rowsOf(*salary, personal ? &*personal : nullptr, history, sheetFields()), asOf,
                     !store.actingUserReadsPersonal());
    return true;
}

QJsonObject sheetJson(const EmployeeSheet& sheet) {
    const calc::EmployeeCalc& r = sheet.results;
    QJsonArray history;
    for (std::size_t i = 0; i < sheet.history.size(); ++i) {
        QJsonObject row = recordJson(sheet.history[i], sheet.masked);
        const calc::CalculatedRow& c = r.history[i];
        // insert replaces a key of the same name, so the calculated value wins over any stored
        // Total_Paid; without a result it becomes null.
        row.insert("Total_Paid", optionalNumber(c.Total_Paid));
        const Amounts paid = paidOf(c);
        row.insert("paid_in_year", QJsonObject{{"salary", jsonAmount(paid.salary)},
                                               {"net", jsonAmount(paid.net)},
                                               {"award", jsonAmount(paid.award)},
                                               {"total", jsonAmount(paid.total())}});
        history.append(row);
    }
    // Comes first, since the inserts below overwrite the stored values. A result that is absent
    // replaces its stored value with null, so no stale figure stays.
    QJsonObject salary = recordJson(sheet.salary, sheet.masked);
    // The results as of the day, in place of those stored.
    salary.insert("WorkYearCalc", optionalNumber(r.WorkYearCalc));
    salary.insert("WorkYear", optionalNumber(r.WorkYear));
    salary.insert("WorkMonth", optionalNumber(r.WorkMonth));
    salary.insert("WorkDay", optionalNumber(r.WorkDay));
    salary.insert("TotalPay", optionalNumber(r.TotalPay));
    salary.insert("TotalNet", optionalNumber(r.TotalNet));
    // NAME stands once at the top, since recordJson leaves it out; personal is null when the sheet
    // has no such record.
    return {{"report", "sheet"},
            {"as_of", sheet.asOf.toString(Qt::ISODate)},
            {"fiscal_start", sheet.fiscalStart.toString(Qt::ISODate)},
            {"fiscal_stop", sheet.fiscalStop.toString(Qt::ISODate)},
            {"NAME", sheet.salary.name()},
            {"personal_values_masked", sheet.masked},
            {"salary", salary},
            {"personal", sheet.personal ? QJsonValue(recordJson(*sheet.personal, sheet.masked)) : QJsonValue::Null},
            {"history", history}};
}

PageDocument sheetPages(const EmployeeSheet& sheet, const QLocale& locale, const QDate& made) {
    const calc::EmployeeCalc& r = sheet.results;
    const auto& salaryTable = model::table(model::TableId::Salary);
    const auto& personalTable = model::table(model::TableId::Salpers);
    const auto& historyTable = model::table(model::TableId::Salhist);
    const auto value = [&](const model::TableDef& t, const std::optional<model::Record>& rec, const char* field) {
        const QString name = QLatin1String(field);
        return rec ? masked(name, sheet.masked, shown(model::field(t, name), rec->value(name), locale)) : QString();
    };
    const std::optional<model::Record> salary = sheet.salary;

    PageFields position{{"Employee Name:", sheet.salary.name()},
                        {"Position:", value(salaryTable, salary, "POSITION")},
                        {"Pay Grade:", value(salaryTable, salary, "PAY_GRADE")},
                        {"Pay Step:", value(salaryTable, salary, "PAY_STEP")},
                        {"This Grade:", value(salaryTable, salary, "DATE_this_grade")},
                        {"This Step:", value(salaryTable, salary, "DATE_this_step")},
                        {"Next Step:", value(salaryTable, salary, "DATE_NEXT_step")},
                        {"Next Grade:", value(salaryTable, salary, "Date_next_grade")},
                        {"Carrer Ladder:", value(salaryTable, salary, "CAREER_LADDER")},
                        {"Category:", value(salaryTable, salary, "Category")},
                        {"Overtime:", value(salaryTable, salary, "Exempt")}};
    PageFields personal{{"SSN:", value(personalTable, sheet.personal, "SSN")},
                        {"Date of Birth:", value(personalTable, sheet.personal, "DOB")},
                        {"Service comp. date:", value(personalTable, sheet.personal, "SERVICE_COMP_DATE")},
                        {"Entered on Duty:", value(personalTable, sheet.personal, "EOD")},
                        {"Date of Seperation:", value(personalTable, sheet.personal, "DOS")},
                        {"Reason for Seperation:", value(personalTable, sheet.personal, "REASON")},
                        {"Mailing Address:", value(personalTable, sheet.personal, "ADDRESS1")},
                        {QString(), value(personalTable, sheet.personal, "ADDRESS2")},
                        {QString(), QStringList{value(personalTable, sheet.personal, "CITY"),
                                                value(personalTable, sheet.personal, "STATE"),
                                                value(personalTable, sheet.personal, "ZIP")}
                                        .join(' ')
                                        .simplified()},
                        {"Phone #:", value(personalTable, sheet.personal, "PHONE")}};

    PageTable history;
    history.columns = {{"Date", false},         {"Salary", true},       {"PerDay", true},
                       {"Award Amount", true},  {"PD#", false},         {"Remarks", false},
                       {"Fund", false},         {"Program", false},     {"Org", false},
                       {"Total Paid", true},    {"Salary paid", true},  {"Net increase", true},
                       {"Award paid", true},    {"Paid in year", true}};
    Amounts year;
    for (std::size_t i = 0; i < sheet.history.size(); ++i) {
        const std::optional<model::Record> h = sheet.history[i];
        PageRow row{{value(historyTable, h, "Date_History")}};
        for (const char* c : kHistoryColumns)
            row.cells << value(historyTable, h, c);
        const calc::CalculatedRow& c = r.history[i];
        const Amounts paid = paidOf(c);
        year += paid;
        row.cells << (c.Total_Paid ? moneyText(rules::ToCents(*c.Total_Paid), locale) : QString())
                  << moneyText(paid.salary, locale) << moneyText(paid.net, locale) << moneyText(paid.award, locale)
                  << moneyText(paid.total(), locale);
        history.rows.push_back(std::move(row));
    }

    const auto count = [&](const std::optional<double>& v) { return v ? locale.toString(*v, 'f', 0) : QString(); };
    const auto money = [&](const std::optional<double>& v) {
        return v ? moneyText(rules::ToCents(*v), locale) : QStringLiteral("no history");
    };
    PageFields results{
        {"Service Time:", r.WorkYear ? QStringLiteral("%1 Year(s) %2 Month(s) %3 Day(s)")
                                           .arg(count(r.WorkYear), count(r.WorkMonth), count(r.WorkDay))
                                     : QStringLiteral("no date entered on duty")},
        {"Work Year:", r.WorkYearCalc ? locale.toString(*r.WorkYearCalc, 'f', 2) : QString()},
        {"Net % increase (OCT - DEC):", value(salaryTable, salary, "Net_Pay1")},
        {"Net % increase (JAN - SEPT):", value(salaryTable, salary, "Net_Pay2")},
        {"Date to Start JAN increase:", value(salaryTable, salary, "Start_Date")},
        {"Total Salary Paid:", money(r.TotalPay)},
        {"Total Net Paid:", money(r.TotalNet)},
        {"Total Paid:", r.TotalPay ? moneyText(year.total(), locale) : money(r.TotalPay)}};

    std::vector<PageBlock> blocks{{QStringLiteral("Position"), position},
                                  {QStringLiteral("Personal data"), personal}};
    if (sheet.masked)
        blocks.push_back({QString(), QStringLiteral("Personal values are masked: only a holder of the update right "
                                                    "sees them.")});
    blocks.push_back({QStringLiteral("Salary history"), std::move(history)});
    blocks.push_back({QStringLiteral("Computed as of %1").arg(dateText(sheet.asOf, locale)), results});
    return {QStringLiteral("Employee record: %1").arg(sheet.salary.name()),
            fiscalPeriodText(sheet.fiscalStart, sheet.fiscalStop, sheet.asOf, locale), made, std::move(blocks),
            true, true};
}

}  // namespace salary::reports
