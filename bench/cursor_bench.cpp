// Opens and moves the record cursor over a small and a large generated store, to
// show that neither depends on the number of employees. Prints microseconds per
// operation. Usage: cursor_bench [LARGE_COUNT]
#include "host/employee_find.h"
#include "host/record_cursor.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using salary::host::RecordAction;
using salary::host::RecordCursor;
using salary::model::Record;
using salary::model::TableId;

std::unique_ptr<salary::model::Store> generate(const QString& path, int employees) {
    QString error;
    auto store = salary::model::Store::open(path, &error);
    std::vector<Record> rows;
    rows.reserve(static_cast<std::size_t>(employees) * 2);
    for (int i = 0; i < employees; ++i) {
        const QString name = QStringLiteral("Employee %1").arg(i, 8, 10, QLatin1Char('0'));
        auto e = Record::blank(TableId::Salary);
        e.setValue("NAME", name);
        e.setValue("POSITION", "Clerk");
        rows.push_back(e);
        auto h = Record::blank(TableId::Salhist);
        h.setValue("NAME", name);
        h.setValue("Date_History", QDate(1997, 6, 2));
        h.setValue("PerDay", 110.0);
        rows.push_back(h);
    }
    const auto w = store->load(rows, true);
    if (!w.ok())
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(w.message));
    return store;
}

double microsecondsPer(int repeats, const std::function<void()>& op) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        op();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / repeats;
}

void measure(int employees) {
    QTemporaryDir dir;
    auto store = generate(dir.filePath("bench.sqlite"), employees);
    RecordCursor cursor(*store, {TableId::Salary, TableId::Salpers, TableId::Salhist,
                                 QStringLiteral("NAME"), QStringLiteral("Date_History"), QStringLiteral("SALARY"),
                                 QStringLiteral("SALHIST"), QStringLiteral("employee"), QStringLiteral("personal data"),
                                 QStringLiteral("salary-history row")});
    cursor.open();  // the first read after generating also pays for the cache
    const double open = microsecondsPer(20, [&] { cursor.open(); });
    const double next = microsecondsPer(2000, [&] { cursor.action(RecordAction::DataNextRecord); });
    const double prior = microsecondsPer(2000, [&] { cursor.action(RecordAction::DataPriorRecord); });
    const double end = microsecondsPer(20, [&] { cursor.action(RecordAction::DataEnd); });
    const double middle = microsecondsPer(20, [&] { cursor.moveToRecordNumber(employees / 2); });
    const QString middleName = store->employeeNames(employees / 2, 1).value(0);
    const double click = microsecondsPer(20, [&] { cursor.moveToEmployee(employees / 2 + 1, middleName); });
    const double page = microsecondsPer(20, [&] { store->employeeNames(employees / 2, 50); });
    // The find box's answer for a name typed in small letters, and its move there: the
    // move needs the record number, which the store counts.
    const QString typed = middleName.left(middleName.size() - 1).toLower();
    const double find = microsecondsPer(200, [&] { salary::host::findEmployeeByPrefix(*store, typed); });
    const double findNext = microsecondsPer(200, [&] { salary::host::findEmployeeByPrefix(*store, typed, middleName); });
    const double findAndMove = microsecondsPer(20, [&] {
        const auto hit = salary::host::findEmployeeByPrefix(*store, typed);
        cursor.moveToEmployee(store->positionOf(*hit) + 1, *hit);
    });
    std::printf("%9d employees: open %8.1f us  next %6.1f us  prior %6.1f us  end %8.1f us  "
                "to the middle by number %8.1f us, by a name in the list %6.1f us  "
                "list page of 50 from the middle %8.1f us  find %6.1f us  find next %6.1f us  "
                "find and move %8.1f us\n",
                employees, open, next, prior, end, middle, click, page, find, findNext, findAndMove);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int large = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    measure(1'000);
    measure(large);
    return 0;
}
