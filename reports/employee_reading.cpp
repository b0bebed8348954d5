#include "employee_reading.h"

#include "model/employee_pages.h"

namespace salary::reports {
namespace {

// Big enough that the two reads of a page cost little per employee, small enough that
// a page stays small in memory.
constexpr int kPageSize = 500;

}  // namespace

bool readEveryEmployee(model::Store& store, const model::BatchFields& fields, const Progress& progress,
                       qint64* employees, const TakeEmployee& take, QString* error) {
    const qint64 count = progress ? store.employeeCount() : 0;
    model::EmployeePages pages(store, fields, kPageSize);
    std::vector<model::EmployeeRows> page;
    while (true) {
        if (!pages.next(&page, error))
            return false;
        if (page.empty())
            return true;
        for (const model::EmployeeRows& rows : page)
            if (!take(rows, error))
                return false;
        *employees += static_cast<qint64>(page.size());
        if (progress && !progress(*employees, count)) {
            *error = QStringLiteral("The report was cancelled.");
            return false;
        }
    }
}

}  // namespace salary::reports
