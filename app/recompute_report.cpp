/*
 * Writes recomputed results as one JSON document or as a text table, sending each employee to the
 * stream on arrival instead of collecting them. Callers get either form from the factories at the
 * end and call begin once, add for each employee, then end, without which the JSON stays unclosed.
 * The stream is held by reference and must outlive the report.
 */
#include "recompute_report.h"

#include <charconv>
#include <cmath>

namespace salary::app {
namespace {

QString jsonString(const QString& s) {
    QString r = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            r += c;
    }
    return r + QLatin1Char('"');
}

// The shortest text that reads back as the same double.
QString jsonNumber(const std::optional<double>& v) {
    // JSON cannot express infinity or NaN, so they become null like a missing value.
    if (!v || !std::isfinite(*v))
        return QStringLiteral("null");
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer is large enough. to_chars writes no closing zero, hence the explicit length.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, *v).ptr;
    return QString::fromLatin1(text, end - text);
}

QString jsonDate(const std::optional<QDate>& d) {
    return d ? jsonString(d->toString(Qt::ISODate)) : QStringLiteral("null");
}

class JsonReport : public RecomputeReport {
public:
    explicit JsonReport(QTextStream& out) : out_(out) {}

    void begin(const QDate& asOf) override {
        out_ << "{\"as_of\": " << jsonString(asOf.toString(Qt::ISODate)) << ", \"employees\": [";
    }

    void add(const calc::EmployeeCalc& e) override {
        // The separator goes before each employee because add cannot know which one is last; this
        // way no comma trails.
        out_ << (first_ ? "\n" : ",\n") << "{\"NAME\": " << jsonString(e.NAME)
             << ", \"WorkYearCalc\": " << jsonNumber(e.WorkYearCalc)
             << ", \"WorkYear\": " << jsonNumber(e.WorkYear)
             << ", \"WorkMonth\": " << jsonNumber(e.WorkMonth)
             << ", \"WorkDay\": " << jsonNumber(e.WorkDay)
             << ", \"TotalPay\": " << jsonNumber(e.TotalPay) << ", \"TotalNet\": " << jsonNumber(e.TotalNet)
             << ", \"history\": [";
        for (std::size_t i = 0; i < e.history.size(); ++i)
            out_ << (i ? ", " : "") << "{\"Date_History\": " << jsonDate(e.history[i].Date_History)
                 << ", \"Total_Paid\": " << jsonNumber(e.history[i].Total_Paid) << "}";
        out_ << "]}";
        first_ = false;
    }

    void end() override { out_ << "\n]}\n"; }

private:
    QTextStream& out_;
    bool first_ = true;
};

// The value 2.5 with width 9 and 2 decimals gives five spaces and 2.50. A longer number is not cut
// but pushes the rest of its line to the right.
QString cell(const std::optional<double>& v, int width, int decimals) {
    return (v ? QString::number(*v, 'f', decimals) : QStringLiteral("-")).rightJustified(width);
}

// The widths in add match the headings in begin, such as 17 for "Total Salary Paid" and 14 for
// "Total Net Paid", so the two must change together.
class TableReport : public RecomputeReport {
public:
    explicit TableReport(QTextStream& out) : out_(out) {}

    void begin(const QDate& asOf) override {
        out_ << "As of " << asOf.toString(QStringLiteral("MM/dd/yyyy")) << "\n"
             << QStringLiteral("NAME").leftJustified(24) << "  Work Year  Years Months  Days  Total Salary Paid"
             << "  Total Net Paid\n";
    }

    void add(const calc::EmployeeCalc& e) override {
        out_ << e.NAME.leftJustified(24) << "  " << cell(e.WorkYearCalc, 9, 2) << "  "
             << cell(e.WorkYear, 5, 0) << " " << cell(e.WorkMonth, 6, 0) << "  "
             << cell(e.WorkDay, 4, 0) << "  " << cell(e.TotalPay, 17, 2) << "  "
             << cell(e.TotalNet, 14, 2) << "\n";
        // A date takes 10 characters, and "no date" is padded to the same width to keep the
        // amounts aligned.
        for (const calc::CalculatedRow& row : e.history)
            out_ << "    " << (row.Date_History ? row.Date_History->toString(QStringLiteral("MM/dd/yyyy"))
                                                : QStringLiteral("no date").leftJustified(10))
                 << "  Total Paid " << cell(row.Total_Paid, 12, 2) << "\n";
    }

    void end() override {}

private:
    QTextStream& out_;
};

}  // namespace

std::unique_ptr<RecomputeReport> jsonReport(QTextStream& out) { return std::make_unique<JsonReport>(out); }

std::unique_ptr<RecomputeReport> tableReport(QTextStream& out) { return std::make_unique<TableReport>(out); }

}  // namespace salary::app
