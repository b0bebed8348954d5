#pragma once

#include "generated_store.h"

#include "model/pay_schedule_rows.h"

#include <QDate>

#include <vector>

namespace salary::bench {

// The generated office on a pay schedule: grade GS, steps 1 to 10, one rate since 2020
// and one 3% higher from newRates on; waiting 52 weeks at steps 1 to 3, 104 at 4 to
// 6, 156 at 7 to 9; step 10 is the top.
inline int waitingWeeksAt(int step) { return step == 10 ? 0 : 52 * (1 + (step - 1) / 3); }

inline std::vector<model::PayScheduleEntry> generatedSchedule(const QDate& newRates) {
    std::vector<model::PayScheduleEntry> rows;
    for (int step = 1; step <= 10; ++step) {
        const qint64 cents = (40'000 + 1'500 * step) * 100;
        rows.push_back({"GS", step, QDate(2020, 1, 1), cents, waitingWeeksAt(step)});
        rows.push_back({"GS", step, newRates, cents + cents * 3 / 100, waitingWeeksAt(step)});
    }
    return rows;
}

// Employee i's step and the day their next step falls due: any step, due up to four
// years before today or two after.
struct GeneratedStep {
    int step;
    QDate next;
    QDate thisStep() const { return next.addDays(-7 * waitingWeeksAt(step)); }
};
inline GeneratedStep generatedStep(int i, const QDate& today) { return {1 + i % 10, today.addDays(i % 2190 - 1460)}; }

// Fills an empty store with the generated office on the schedule, each employee with
// the latest of their history rows alone (whose codes a new row carries), a page per
// transaction.
inline model::WriteResult fillStepOffice(model::Store& store, int employees, const QDate& today) {
    GeneratedOffice office(employees, today);
    int i = 0;
    while (!office.done()) {
        std::vector<model::Record> page;
        for (model::Record& r : office.nextPage(kFillPage)) {
            if (r.table == model::TableId::Salhist && !page.empty() && page.back().table == model::TableId::Salhist)
                page.back() = std::move(r);
            else
                page.push_back(std::move(r));
        }
        for (model::Record& r : page)
            if (r.table == model::TableId::Salary) {
                const GeneratedStep s = generatedStep(i++, today);
                r.setValue("PAY_GRADE", "GS");
                r.setValue("PAY_STEP", QString::number(s.step));
                r.setValue("DATE_this_step", s.thisStep());
                r.setValue("DATE_NEXT_step", s.step == 10 ? QVariant() : QVariant(s.next));
            }
        if (auto loaded = store.load(page, false); !loaded.ok())
            return loaded;
    }
    return {};
}

}  // namespace salary::bench
