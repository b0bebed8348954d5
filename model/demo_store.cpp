/*
 * Builds a fixed set of employees and hands all their records to the store in one load. An
 * employee is just an index i into kNames: the builders derive grades, dates, codes and pay from
 * it by remainders and multiples, with no clock or random source, so each run gives the same rows.
 * The name taken from that index is what ties an employee's rows in the three tables together. A
 * few indexes are singled out as exceptions.
 */
#include "demo_store.h"

#include <QDate>

#include <array>
#include <cmath>

namespace salary::model {
namespace {

constexpr std::array kNames{
    "ALDEN, MARGO",      "BRISCOE, TOBIAS",    "CALLOWAY, IRENE",   "DUNMORE, FELIX",   "ELLSWORTH, NADIA",
    "FAIRCHILD, OWEN",   "GARRITY, LENA",      "HOLLOWAY, SIMON",   "IVERSEN, PAULA",   "JESSUP, MARTIN",
    "KERRIGAN, DORA",    "LINDQVIST, AARON",   "MERRIWEATHER, JUNE", "NORTHCOTT, VICTOR", "OKAFOR, GRACE",
    "PEMBERTON, HUGO",   "QUILLAN, ROSA",      "RADCLIFFE, EMIL",   "SOMERVILLE, TESS", "THORNBURY, WADE",
};
constexpr std::array kPositions{
    "Accountant",  "Budget Analyst",     "Office Clerk", "Program Manager",
    "IT Specialist", "Payroll Technician", "Secretary",    "Civil Engineer",
};
constexpr std::array kCategories{"PFTS", "Tempory", "DAE", "SDates"};

// Positions in kNames, counted from 0, of the employees who are exceptions; reordering the names
// moves the exceptions to other people.
constexpr int kWithoutPersonal = 4;
constexpr int kWithoutHistory = 7;
constexpr int kSeparated = 9;
const QDate kSeparationDate(2027, 3, 31);

double cents(double amount) { return std::round(amount * 100.0) / 100.0; }

// The format must hold exactly one int conversion, since it is not a literal at the call to
// asprintf.
QString numbered(const char* format, int n) { return QString::asprintf(format, n); }

Record employee(int i) {
    Record r = Record::blank(TableId::Salary);
    // The day stays at 28 or below, so it exists in every month. For i = 19 this is 2020-08-20,
    // the step follows two years later on 2022-08-20, and the next step is due on 2024-08-20.
    const QDate grade(2019 + i % 6, 1 + i % 12, 1 + i % 28);
    const QDate step = grade.addYears(1 + i % 3);
    r.setValue(QStringLiteral("NAME"), QString::fromLatin1(kNames[static_cast<std::size_t>(i)]));
    r.setValue(QStringLiteral("PAY_GRADE"), numbered("%02d", 5 + i % 9));
    r.setValue(QStringLiteral("PAY_STEP"), QString::number(1 + i % 10));
    r.setValue(QStringLiteral("DATE_this_grade"), grade);
    r.setValue(QStringLiteral("DATE_this_step"), step);
    r.setValue(QStringLiteral("DATE_NEXT_step"), step.addYears(2));
    r.setValue(QStringLiteral("CAREER_LADDER"), i % 3 == 0);
    // Only those on a career ladder get a date for the next grade.
    if (i % 3 == 0)
        r.setValue(QStringLiteral("Date_next_grade"), grade.addYears(3));
    r.setValue(QStringLiteral("POSITION"), QString::fromLatin1(kPositions[static_cast<std::size_t>(i) % kPositions.size()]));
    // Whole tenths divided once: 2.0, 2.5 or 3.0 here, and 3.1 to 3.7 in the next field.
    r.setValue(QStringLiteral("Net_Pay1"), (20 + 5 * (i % 3)) / 10.0);
    r.setValue(QStringLiteral("Net_Pay2"), (31 + 2 * (i % 4)) / 10.0);
    r.setValue(QStringLiteral("Start_Date"), QDate(2027, 1, 10));
    r.setValue(QStringLiteral("Category"), QString::fromLatin1(kCategories[static_cast<std::size_t>(i) % kCategories.size()]));
    r.setValue(QStringLiteral("Exempt"), i % 2 == 0 ? QStringLiteral("Exempt") : QStringLiteral("Non-exempt"));
    return r;
}

QDate enteredOnDuty(int i) { return QDate(2004 + i % 17, 1 + (i * 5) % 12, 1 + (i * 7) % 28); }

Record personal(int i) {
    Record r = Record::blank(TableId::Salpers);
    const QDate eod = enteredOnDuty(i);
    r.setValue(QStringLiteral("NAME"), QString::fromLatin1(kNames[static_cast<std::size_t>(i)]));
    // The area number 000 is never issued, so these cannot match a real person's number.
    r.setValue(QStringLiteral("SSN"), numbered("000-00-%04d", i + 1));
    r.setValue(QStringLiteral("DOB"), QDate(1958 + 2 * i, 1 + (i * 3) % 12, 1 + (i * 11) % 28));
    // One in four has three years of service from before the entry on duty: i = 2 enters on
    // 2006-11-15 and counts from 2003-11-15.
    r.setValue(QStringLiteral("SERVICE_COMP_DATE"), i % 4 == 2 ? eod.addYears(-3) : eod);
    r.setValue(QStringLiteral("EOD"), eod);
    if (i == kSeparated) {
        r.setValue(QStringLiteral("DOS"), kSeparationDate);
        r.setValue(QStringLiteral("REASON"), QStringLiteral("Retirement"));
    }
    r.setValue(QStringLiteral("ADDRESS1"), numbered("%d Sample Street", 100 + 10 * i));
    if (i % 5 == 0)
        r.setValue(QStringLiteral("ADDRESS2"), numbered("Apt %d", 1 + i));
    r.setValue(QStringLiteral("CITY"), QStringLiteral("Demoville"));
    r.setValue(QStringLiteral("STATE"), QStringLiteral("ZZ"));
    r.setValue(QStringLiteral("ZIP"), QStringLiteral("00000"));
    r.setValue(QStringLiteral("PHONE"), numbered("(000)555-%04d", 100 + i));
    return r;
}

// One entry at an annual salary; the rates follow from 260 paid days a year, 8 hours
// a day and pay periods of two weeks.
Record historyEntry(int i, QDate date, double annual, const QString& remark) {
    Record r = Record::blank(TableId::Salhist);
    // Rounded to cents first, and the other rates are taken from the rounded value, so the week is
    // exactly five of the days shown. An annual 42000 gives 161.54 a day, 20.19 an hour, 807.70 a
    // week and 1615.40 a period.
    const double perDay = cents(annual / 260.0);
    r.setValue(QStringLiteral("NAME"), QString::fromLatin1(kNames[static_cast<std::size_t>(i)]));
    r.setValue(QStringLiteral("Date_History"), date);
    r.setValue(QStringLiteral("Salary_History"), annual);
    r.setValue(QStringLiteral("PerHr"), cents(perDay / 8.0));
    r.setValue(QStringLiteral("PerDay"), perDay);
    r.setValue(QStringLiteral("PerWeek"), cents(perDay * 5.0));
    r.setValue(QStringLiteral("PerPeriod"), cents(perDay * 10.0));
    r.setValue(QStringLiteral("PD#"), numbered("PD-%04d", 1000 + 37 * i));
    r.setValue(QStringLiteral("Remarks"), remark);
    r.setValue(QStringLiteral("Fund_Code"), i % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B"));
    r.setValue(QStringLiteral("Program_Code"), numbered("P%03d", 10 + i % 4));
    r.setValue(QStringLiteral("Org_Code"), numbered("ORG%03d", 100 + i % 5));
    return r;
}

// A raise each January from 2022 to 2027 (to the separation for the one who leaves),
// a step increase early in fiscal year 2027 for some, and a mid-year award for others.
void appendHistory(int i, std::vector<Record>& rows) {
    const double base = 42000.0 + 2750.0 * i;
    // Each year is computed from the 2022 base, not from the year before, so rounding to whole
    // dollars does not build up: 42000 becomes 43260 in 2023 and 44558 in 2024.
    const auto annualIn = [&](int year) { return std::round(base * std::pow(1.03, year - 2022)); };
    // The year of separation still gets its raise, since raises fall from 9 to 13 January, before
    // the separation date.
    const int lastYear = i == kSeparated ? kSeparationDate.year() : 2027;
    for (int year = 2022; year <= lastYear; ++year)
        rows.push_back(historyEntry(i, QDate(year, 1, 9 + i % 5), annualIn(year),
                                    year == 2022 ? QStringLiteral("Grade and step") : QStringLiteral("Annual increase")));
    // The step adds 2 percent to the 2026 salary, and the next January's raise is 3 percent on
    // that same salary, so pay still rises after the step.
    if (i % 3 == 1)
        rows.push_back(historyEntry(i, QDate(2026, 10, 4 + i % 7), std::round(annualIn(2026) * 1.02),
                                    QStringLiteral("Within-grade step")));
    // Added after the yearly entries though it is dated earlier, so the rows are not in date
    // order. The entry repeats the salary of 2025 and adds only the award, 750 for i = 5.
    if (i % 4 == 1) {
        Record award = historyEntry(i, QDate(2025, 6, 16), annualIn(2025), QStringLiteral("Performance award"));
        award.setValue(QStringLiteral("Award_Amount"), 500.0 + 50.0 * i);
        rows.push_back(award);
    }
}

}  // namespace

bool fillDemoStore(Store& store, QString* error) {
    std::vector<Record> rows;
    for (int i = 0; i < static_cast<int>(kNames.size()); ++i) {
        // Added for everyone, so the two employees lacking personal data or history still exist in
        // the main table.
        rows.push_back(employee(i));
        if (i != kWithoutPersonal)
            rows.push_back(personal(i));
        if (i != kWithoutHistory)
            appendHistory(i, rows);
    }
    const WriteResult result = store.load(rows, false);
    // The caller may pass no error pointer; on success the text it points to is left as it was.
    if (!result.ok() && error)
        *error = result.message;
    return result.ok();
}

}  // namespace salary::model
