/*
 * Turns the text of a pay schedule file into a rules::PaySchedule, or into a list of faults placed
 * by line and column. The whole text is read and decoded first, then fed to the CSV parser, whose
 * callback hands each record to a Reader: the first record fixes where each column stands, the
 * later ones become typed rows that remember their line. Only when no fault was found do the rows
 * go to rules::PaySchedule::Make, whose problems are traced back to lines through the Reader. Both
 * stages report into the caller's one error list.
 */
#include "pay_schedule_csv.h"

#include "csv.h"
#include "csv_values.h"
#include "message_values.h"
#include "model/date_values.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <array>

namespace salary::exchange {
namespace {

// The order is that of kScheduleColumns, which columnName indexes with these values; kColumns is
// the count and also stands for "no such column" in readHeader.
enum Column { Grade, Step, Effective, AnnualRate, WaitingWeeks, kColumns };

// A schedule is a few hundred rows: a file far larger is no schedule.
constexpr qint64 kLargestFile = qint64{16} << 20;
// Cents of up to 13 digits before the point stay far inside int64.
constexpr int kMostWholeDigits = 13;

QString columnName(int column) { return QString::fromLatin1(kScheduleColumns[column]); }

// The header's name as the columns are spelled: "Effective Date" is effective_date.
QString headerName(const QString& cell) { return cell.trimmed().toLower().replace(u' ', u'_'); }

struct ScheduleLine {
    int line = 0;
    rules::PayScheduleRow row;
};

class Reader {
public:
    explicit Reader(QStringList* errors) : errors_(errors) {}

    // Takes one record that ended on the line.
    void take(const QStringList& record, int line) {
        if (!header_)
            readHeader(record, line);
        else
            readRow(record, line);
    }

    bool headerRead() const { return header_.has_value(); }
    std::vector<ScheduleLine>& rows() { return rows_; }

    // A column of -1 faults the row as a whole. Any other column needs header_ to be set, as the
    // number shown is the cell's place in the file counted from 1, not the place in Column: a
    // grade in the third cell is reported as column 3.
    void fault(int line, int column, const QString& what) {
        if (column < 0)
            *errors_ << QStringLiteral("line %1: %2").arg(line).arg(what);
        else
            *errors_ << QStringLiteral("line %1, column %2 (%3): %4")
                            .arg(line)
                            .arg((*header_)[static_cast<std::size_t>(column)] + 1)
                            .arg(columnName(column), what);
    }

private:
    // Finds the cell of each column by name and reports every unknown, doubled or absent one, so
    // that one reading shows all the header's faults.
    void readHeader(const QStringList& record, int line) {
        std::array<int, kColumns> at;
        // -1 marks a column not met yet; the checks for a doubled and for an absent column both
        // rest on it.
        at.fill(-1);
        bool ok = true;
        for (qsizetype i = 0; i < record.size(); ++i) {
            const QString name = headerName(record[i]);
            int column = 0;
            while (column < kColumns && name != columnName(column))
                ++column;
            if (column == kColumns) {
                *errors_ << QStringLiteral("line %1, column %2: the header names no column of a pay schedule%3 "
                                           "(its columns are %4)")
                                .arg(line)
                                .arg(i + 1)
                                .arg(shownValue(record[i]), allColumns());
                ok = false;
            } else if (at[static_cast<std::size_t>(column)] >= 0) {
                *errors_ << QStringLiteral("line %1, column %2: the column %3 is named twice")
                                .arg(line)
                                .arg(i + 1)
                                .arg(columnName(column));
                ok = false;
            } else {
                at[static_cast<std::size_t>(column)] = static_cast<int>(i);
            }
        }
        for (int column = 0; column < kColumns; ++column)
            if (at[static_cast<std::size_t>(column)] < 0) {
                *errors_ << QStringLiteral("line %1: the header has no column %2").arg(line).arg(columnName(column));
                ok = false;
            }
        // Kept even when the header is faulty: with header_ unset, take would read the next row as
        // a header too and report its values as unknown columns.
        width_ = record.size();
        header_ = at;
        headerOk_ = ok;
    }

    void readRow(const QStringList& record, int line) {
        if (!headerOk_)
            return;
        // Must come before any cell is looked up: the indexes in header_ are below width_, so an
        // equal count keeps them inside the record.
        if (record.size() != width_) {
            fault(line, -1, QStringLiteral("the row has %1 cells where the header has %2").arg(record.size()).arg(width_));
            return;
        }
        const auto cell = [&](int column) { return record[(*header_)[static_cast<std::size_t>(column)]].trimmed(); };
        // The list is shared by all rows, so a row's own faults are told by its growth from here
        // on.
        const qsizetype before = errors_->size();
        ScheduleLine taken{line, {}};
        for (int column = 0; column < kColumns; ++column)
            if (cell(column).isEmpty())
                fault(line, column, QStringLiteral("the value is blank"));
        // A row with blanks stops here, so that a blank cell is not reported again as a bad number
        // or date.
        if (errors_->size() > before)
            return;
        taken.row.Grade = cell(Grade).toStdString();
        if (const auto step = wholeNumber(cell(Step)))
            taken.row.Step = *step;
        else
            fault(line, Step, QStringLiteral("the value is no whole number") + shownValue(cell(Step)));
        const Cell date = csvCell(model::FieldDef{"effective_date", model::FieldType::Date}, cell(Effective));
        if (date.problem.isEmpty())
            taken.row.Effective = model::toYmd(date.value.toDate());
        else
            fault(line, Effective, date.problem + shownValue(cell(Effective)));
        if (const auto cents = amountCents(cell(AnnualRate)))
            taken.row.AnnualCents = *cents;
        else
            fault(line, AnnualRate,
                  QStringLiteral("the value is no amount like 47271.00 (digits, a point and at most two decimals)") +
                      shownValue(cell(AnnualRate)));
        if (const auto weeks = wholeNumber(cell(WaitingWeeks)))
            taken.row.WaitingWeeks = *weeks;
        else
            fault(line, WaitingWeeks, QStringLiteral("the value is no whole number") + shownValue(cell(WaitingWeeks)));
        if (errors_->size() == before)
            rows_.push_back(std::move(taken));
    }

    // At most nine digits, so that the largest, 999999999, fits an int. A sign is let through: a
    // step of -1 is a whole number here, and its range is left to the rules.
    static std::optional<int> wholeNumber(const QString& text) {
        static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]{1,9}$"));
        if (!form.match(text).hasMatch())
            return std::nullopt;
        return text.toInt();
    }

    // Works on digits alone, with no floating point to round the cents: 47271.5 gives the decimals
    // "50" and so 4727100 + 50 = 4727150. The sign is captured apart, since the whole part of
    // -0.50 is 0 and could not carry it.
    static std::optional<std::int64_t> amountCents(const QString& text) {
        static const QRegularExpression form(
            QStringLiteral("^([+-]?)([0-9]{1,%1})(?:\\.([0-9]{0,2}))?$").arg(kMostWholeDigits));
        const QRegularExpressionMatch m = form.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const QString decimals = m.captured(3).leftJustified(2, u'0');
        const std::int64_t cents = m.captured(2).toLongLong() * 100 + decimals.toLongLong();
        return m.captured(1) == u"-" ? -cents : cents;
    }

    static QString allColumns() {
        QStringList names;
        for (int column = 0; column < kColumns; ++column)
            names << columnName(column);
        return names.join(QLatin1String(", "));
    }

    QStringList* errors_;
    std::optional<std::array<int, kColumns>> header_;  // the record's cell of each column
    bool headerOk_ = false;
    qsizetype width_ = 0;
    std::vector<ScheduleLine> rows_;
};

// The column a fault of the rules is about.
int columnOf(rules::ScheduleFault fault) {
    switch (fault) {
    case rules::ScheduleFault::BadGrade: return Grade;
    case rules::ScheduleFault::StepOutOfRange: return Step;
    case rules::ScheduleFault::NegativeRate: return AnnualRate;
    case rules::ScheduleFault::WaitingWeeksOutOfRange: return WaitingWeeks;
    // A repeated row is at fault as a whole, so it names no column.
    case rules::ScheduleFault::Repeated: return -1;
    }
    return -1;
}

}  // namespace

std::optional<rules::PaySchedule> readPaySchedule(QIODevice& file, QStringList* errors) {
    errors->clear();
    // One byte more than the limit is asked for: getting it proves the file too large without
    // reading the rest, while a file of exactly the limit passes.
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile) {
        *errors << QStringLiteral("the file is larger than a pay schedule can be (16 MiB)");
        return std::nullopt;
    }
    // Nothing read and yet not at the end means a failed read; a truly empty file goes on to the
    // message about the missing header.
    if (bytes.isEmpty() && !file.atEnd()) {
        *errors << QStringLiteral("the file cannot be read: %1").arg(file.errorString());
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        *errors << QStringLiteral("the file is not UTF-8 text");
        return std::nullopt;
    }

    // The parser is fed a line at a time, so that each record is known by the line it
    // ends on.
    Reader reader(errors);
    int line = 0;
    // Without a line break indexOf gives -1, for which left returns the whole text.
    const CsvSeparator separator = csvSeparatorOf(QStringView(text).left(text.indexOf(u'\n')));
    CsvParser parser(
        [&](const QStringList& record) {
            // line is captured by reference and so holds the number of the line being fed.
            // Returning true even after a fault lets the later rows be checked too.
            reader.take(record, line);
            return true;
        },
        separator.character);
    QString problem;
    bool parsed = true;
    qsizetype start = 0;
    while (parsed && start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        // The line break is fed along with its line; a last line without one runs to the end of
        // the text.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        ++line;
        parsed = parser.feed(QStringView(text).mid(start, next - start), &problem);
        start = next;
    }
    if (parsed)
        parsed = parser.finish(&problem);
    if (!parsed) {
        *errors << problem;
        return std::nullopt;
    }
    if (!reader.headerRead())
        *errors << QStringLiteral("the file is empty; it needs a header row naming the columns");
    // The rules see the rows only when all of them could be read, as a faulty row is left out of
    // the Reader's list.
    if (!errors->isEmpty())
        return std::nullopt;

    std::vector<rules::PayScheduleRow> rows;
    rows.reserve(reader.rows().size());
    // Copied in the same order, so that the Row and FirstRow of a problem also index
    // reader.rows(), which keeps the line numbers after rows is moved away.
    for (const ScheduleLine& l : reader.rows())
        rows.push_back(l.row);
    std::vector<rules::ScheduleProblem> problems;
    std::optional<rules::PaySchedule> schedule = rules::PaySchedule::Make(std::move(rows), &problems);
    for (const rules::ScheduleProblem& p : problems) {
        const int at = reader.rows()[p.Row].line;
        const QString what = QString::fromLatin1(rules::ScheduleFaultText(p.Fault).data(),
                                                 static_cast<qsizetype>(rules::ScheduleFaultText(p.Fault).size()));
        if (p.Fault == rules::ScheduleFault::Repeated)
            reader.fault(at, -1, QStringLiteral("%1, first on line %2").arg(what).arg(reader.rows()[p.FirstRow].line));
        else
            reader.fault(at, columnOf(p.Fault), what);
    }
    return schedule;
}

}  // namespace salary::exchange
