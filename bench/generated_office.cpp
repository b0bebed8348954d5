/*
 * Builds in memory the salary, personal and history rows of a made-up office, employee by
 * employee, from one random generator with a fixed seed. Each draw moves that generator on, so
 * adding, dropping or reordering a draw changes the figures that follow it.
 */
#include "generated_office.h"

#include <random>

namespace salary::bench {

std::vector<model::Record> generateOffice(int employees, int historyRows) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> served(0, 40 * 365), step(30, 110), cents(8000, 30000), dice(1, 10);
    std::vector<model::Record> rows;
    rows.reserve(static_cast<std::size_t>(employees) * (2 + historyRows));
    for (int i = 0; i < employees; ++i) {
        const QString name = QStringLiteral("Employee %1").arg(i, 6, 10, QLatin1Char('0'));
        auto salary = model::Record::blank(model::TableId::Salary);
        salary.setValue("NAME", name);
        salary.setValue("Start_Date", QDate(1998, 1, 11));
        salary.setValue("Net_Pay1", 2.0);
        salary.setValue("Net_Pay2", 3.0);
        rows.push_back(salary);
        auto personal = model::Record::blank(model::TableId::Salpers);
        personal.setValue("NAME", name);
        personal.setValue("EOD", kToday.addDays(-served(rng)));
        // About one employee in ten gets a DOS, from 40 days before kToday (30 - 70) to 40 days
        // after it (110 - 70).
        if (dice(rng) == 1)
            personal.setValue("DOS", kToday.addDays(step(rng) - 70));
        rows.push_back(personal);
        QDate date = kToday.addDays(-3 * 365);
        for (int h = 0; h < historyRows; ++h) {
            // Steps of at least 30 days keep one employee's dates rising and distinct.
            date = date.addDays(step(rng));
            auto history = model::Record::blank(model::TableId::Salhist);
            history.setValue("NAME", name);
            history.setValue("Date_History", date);
            // About two rows in ten are awards, of 400 to 1500; the others are rates of 80 to 300.
            if (dice(rng) <= 2)
                history.setValue("Award_Amount", cents(rng) * 5 / 100.0);
            else
                history.setValue("PerDay", cents(rng) / 100.0);
            rows.push_back(history);
        }
    }
    return rows;
}

}  // namespace salary::bench
