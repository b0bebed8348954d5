/*
 * Keeps a batch's results in a temporary file and gives them back in the order they first came. An
 * entry is a kind byte followed by a whole employee or by a name alone. Entries are never
 * rewritten: later changes go into two small collections in memory, which replay lays over the
 * file. The file must be opened before the first entry, and replay comes after the last.
 */
#include "kept_results.h"

namespace salary::app {
namespace {

// What an entry of the file holds.
constexpr quint8 kComputed = 0, kCurrent = 1;

void write(QDataStream& out, const std::optional<double>& v) {
    // The number is written even when missing, so the reader can always take a flag and a number.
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
    // The order here must match readEmployee, as the file carries no field names.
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
    // The status test ends the loop when the file breaks off, whatever row count was read.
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
    // A withdrawn employee's new results stay in memory; the entry already in the file keeps the
    // place.
    if (const auto again = revised_.find(e.NAME); again != revised_.end()) {
        again->second = e;
        return;
    }
    out_ << kComputed;
    write(out_, e);
}

void KeptResults::current(const QString& name) {
    // Found current in the write after it was withdrawn (another batch stored it):
    // given back as stored now, in its first place.
    if (revised_.erase(name) != 0)
        storedAgain_.insert(name);
    else
        out_ << kCurrent << name;
    // The range read for them, in NAME order: the text's byte order.
    const QByteArray key = name.toUtf8();
    if (firstCurrent_.isEmpty() || key < firstCurrent_)
        firstCurrent_ = key;
    if (key > lastCurrent_)
        lastCurrent_ = key;
}

// Nullopt marks the name as withdrawn with nothing to show yet; replay leaves it out unless
// computed or current follows.
void KeptResults::withdraw(const QString& name) { revised_[name] = std::nullopt; }

bool KeptResults::replay(const std::function<void(const calc::EmployeeCalc&)>& report, const ReadStored& stored) {
    // Writes are not checked one by one; a failed one shows here, in the stream's status or the
    // flush.
    if (out_.status() != QDataStream::Ok || !file_.flush() || !file_.seek(0))
        return false;
    if (!firstCurrent_.isEmpty() && !stored.open(QString::fromUtf8(firstCurrent_), QString::fromUtf8(lastCurrent_)))
        return false;
    QDataStream in(&file_);
    while (!in.atEnd()) {
        quint8 kind = 0;
        in >> kind;
        std::optional<calc::EmployeeCalc> e;
        QString name;
        if (kind == kCurrent) {
            in >> name;
        } else {
            e = readEmployee(in);
            name = e->NAME;
        }
        // The newest word wins: a revision in memory, then the store, then the file. A name
        // computed, withdrawn and then found current has left revised_, so its old file entry
        // gives way to the stored results.
        if (const auto again = revised_.find(name); again != revised_.end())
            e = again->second;
        else if (kind == kCurrent || storedAgain_.contains(name))
            e = stored.find(name);
        // Tested before reporting, so a half-read entry is never given back.
        if (in.status() != QDataStream::Ok)
            return false;
        if (e)
            report(*e);
    }
    return true;
}

}  // namespace salary::app
