#pragma once

#include "model/record.h"
#include "model/store.h"

#include <QDate>

#include <algorithm>

#include <random>
#include <vector>

namespace salary::bench {

inline constexpr int kHistoryRows = 10;
inline constexpr int kFillPage = 5000;  // employees per transaction of fillGeneratedStore

// Employees who entered up to 40 years before today, one in ten separated, with ten
// rates and awards over the three years before today, each row charged to one of
// three funds, four programs and five organisations. The office comes out in pages of
// rows, so that a million employees never sit in memory at once; the same employees
// and figures whatever the page size.
class GeneratedOffice {
public:
    GeneratedOffice(int employees, const QDate& today) : employees_(employees), today_(today) {}

    bool done() const { return next_ >= employees_; }
    // The rows of the next count employees, fewer at the end.
    std::vector<model::Record> nextPage(int count) {
        std::vector<model::Record> rows;
        const int end = std::min(employees_, next_ + count);
        rows.reserve(static_cast<std::size_t>(end - next_) * (2 + kHistoryRows));
        for (; next_ < end; ++next_)
            appendEmployee(next_, rows);
        return rows;
    }

private:
    void appendEmployee(int i, std::vector<model::Record>& rows) {
        const QDate& today = today_;
        const QString name = QStringLiteral("Employee %1").arg(i, 6, 10, QLatin1Char('0'));
        auto salary = model::Record::blank(model::TableId::Salary);
        salary.setValue("NAME", name);
        salary.setValue("Start_Date", QDate(1998, 1, 11));
        salary.setValue("Net_Pay1", 2.0);
        salary.setValue("Net_Pay2", 3.0);
        rows.push_back(salary);
        auto personal = model::Record::blank(model::TableId::Salpers);
        personal.setValue("NAME", name);
        personal.setValue("EOD", today.addDays(-served(rng)));
        if (dice(rng) == 1)
            personal.setValue("DOS", today.addDays(step(rng) - 70));
        rows.push_back(personal);
        QDate date = today.addDays(-3 * 365);
        for (int h = 0; h < kHistoryRows; ++h) {
            date = date.addDays(step(rng));
            auto history = model::Record::blank(model::TableId::Salhist);
            history.setValue("NAME", name);
            history.setValue("Date_History", date);
            if (dice(rng) <= 2)
                history.setValue("Award_Amount", cents(rng) * 5 / 100.0);
            else
                history.setValue("PerDay", cents(rng) / 100.0);
            history.setValue("Fund_Code", QString(QChar(u'A' + fund(codes))));
            history.setValue("Program_Code", QStringLiteral("P%1").arg(100 + program(codes)));
            history.setValue("Org_Code", QStringLiteral("ORG%1").arg(10 + org(codes)));
            rows.push_back(history);
        }
    }

    int employees_;
    QDate today_;
    int next_ = 0;
    std::mt19937 rng{7};
    std::mt19937 codes{11};  // apart, so that the pay figures stay those of rng alone
    std::uniform_int_distribution<int> served{0, 40 * 365}, step{30, 110}, cents{8000, 30000}, dice{1, 10};
    std::uniform_int_distribution<int> fund{0, 2}, program{0, 3}, org{0, 4};
};

// Fills an empty store with the generated office, one transaction per page.
inline model::WriteResult fillGeneratedStore(model::Store& store, int employees, const QDate& today) {
    GeneratedOffice office(employees, today);
    while (!office.done())
        if (auto loaded = store.load(office.nextPage(kFillPage), false); !loaded.ok())
            return loaded;
    return {};
}

}  // namespace salary::bench
