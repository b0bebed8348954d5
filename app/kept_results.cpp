#include "kept_results.h"

namespace salary::app {
namespace {

void write(QDataStream& out, const std::optional<double>& v) {
    out << v.has_value() << (v ? *v : 0.0);
}

std::optional<double> readNumber(QDataStream& in) {
    bool has = false;
    double v = 0;
    in >> has >> v;
    return has ? std::optional<double>(v) : std::nullopt;
}

// What the report shows of an employee, kept aside in a file until it is stored.
void write(QDataStream& out, const calc::EmployeeCalc& e) {
    out << e.NAME;
    for (const auto* v : {&e.WorkYearCalc, &e.WorkYear, &e.WorkMonth, &e.WorkDay, &e.TotalPay, &e.TotalNet})
        write(out, *v);
    out << static_cast<quint32>(e.history.size());
    for (const calc::CalculatedRow& row : e.history) {
        out << row.Date_History.value_or(QDate());
        write(out, row.Total_Paid);
    }
}

calc::EmployeeCalc readEmployee(QDataStream& in) {
    calc::EmployeeCalc e;
    in >> e.NAME;
    for (auto* v : {&e.WorkYearCalc, &e.WorkYear, &e.WorkMonth, &e.WorkDay, &e.TotalPay, &e.TotalNet})
        *v = readNumber(in);
    quint32 rows = 0;
    in >> rows;
    for (quint32 i = 0; i < rows && in.status() == QDataStream::Ok; ++i) {
        calc::CalculatedRow row;
        QDate date;
        in >> date;
        if (date.isValid())
            row.Date_History = date;
        row.Total_Paid = readNumber(in);
        e.history.push_back(row);
    }
    return e;
}

}  // namespace

bool KeptResults::open(QString* error) {
    if (!file_.open()) {
        *error = file_.errorString();
        return false;
    }
    out_.setDevice(&file_);
    return true;
}

void KeptResults::computed(const calc::EmployeeCalc& e) {
    if (const auto again = revised_.find(e.NAME); again != revised_.end())
        again->second = e;
    else
        write(out_, e);
}

void KeptResults::withdraw(const QString& name) { revised_[name] = std::nullopt; }

bool KeptResults::replay(const std::function<void(const calc::EmployeeCalc&)>& report) {
    if (out_.status() != QDataStream::Ok || !file_.flush() || !file_.seek(0))
        return false;
    QDataStream in(&file_);
    while (!in.atEnd()) {
        const calc::EmployeeCalc e = readEmployee(in);
        if (in.status() != QDataStream::Ok)
            return false;
        if (const auto again = revised_.find(e.NAME); again == revised_.end())
            report(e);
        else if (again->second)
            report(*again->second);
    }
    return true;
}

}  // namespace salary::app
