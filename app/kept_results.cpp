#include "kept_results.h"

#include <algorithm>

namespace salary::app {
namespace {

// What an entry of the file holds.
constexpr quint8 kComputed = 0, kCurrent = 1;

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
    if (const auto again = revised_.find(e.NAME); again != revised_.end()) {
        again->second = e;
        return;
    }
    out_ << kComputed;
    write(out_, e);
}

void KeptResults::current(const QString& name) {
    // Found current again in the write: given back as stored, in its first place.
    if (revised_.erase(name) == 0)
        out_ << kCurrent << name;
}

void KeptResults::withdraw(const QString& name) { revised_[name] = std::nullopt; }

bool KeptResults::replay(const std::function<void(const calc::EmployeeCalc&)>& report, const ReadStored& stored) {
    if (out_.status() != QDataStream::Ok || !file_.flush() || !file_.seek(0))
        return false;
    QDataStream in(&file_);
    // A run of entries at a time, so that the current ones among them are read from
    // the store together.
    constexpr int kRun = 500;
    std::vector<calc::EmployeeCalc> run;
    std::vector<bool> isCurrent;
    std::vector<calc::EmployeeCalc> read;
    while (!in.atEnd()) {
        run.clear();
        isCurrent.clear();
        QString first, last;
        while (!in.atEnd() && run.size() < kRun) {
            quint8 kind = 0;
            in >> kind;
            calc::EmployeeCalc e;
            if (kind == kCurrent) {
                in >> e.NAME;
                (first.isEmpty() ? first : last) = e.NAME;
            } else {
                e = readEmployee(in);
            }
            if (in.status() != QDataStream::Ok)
                return false;
            run.push_back(std::move(e));
            isCurrent.push_back(kind == kCurrent);
        }
        read.clear();
        if (!first.isEmpty() && !stored(first, last.isEmpty() ? first : last, &read))
            return false;
        auto next = read.begin();
        for (std::size_t i = 0; i < run.size(); ++i) {
            const calc::EmployeeCalc* e = &run[i];
            if (const auto again = revised_.find(e->NAME); again != revised_.end()) {
                if (!again->second)
                    continue;
                e = &*again->second;
            } else if (isCurrent[i]) {
                // Both in NAME order; one not found was deleted since.
                const auto found = std::find_if(next, read.end(), [e](const calc::EmployeeCalc& r) { return r.NAME == e->NAME; });
                if (found == read.end())
                    continue;
                next = found;
                e = &*found;
            }
            report(*e);
        }
    }
    return true;
}

}  // namespace salary::app
