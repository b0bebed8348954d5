#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// Comma-separated values after RFC 4180: records end with CRLF (a bare LF is read as
// well), fields are separated by commas, and a field that holds a comma, a quote, a
// line break or space at either end is quoted, with its quotes doubled. Spreadsheets
// in many locales separate fields with semicolons or tabs instead; the parser reads
// any one separator.
namespace salary::exchange {

// Reads text given a piece at a time, pieces split anywhere, and hands on each
// record as soon as it ends; empty lines are skipped. A quote out of place or never
// closed, or a line that ends with CR alone, is an error naming the line.
class CsvParser {
public:
    // false stops the parsing; the parser then reports no error of its own.
    using EachRecord = std::function<bool(const QStringList& record)>;
    explicit CsvParser(EachRecord each, QChar separator = u',') : each_(std::move(each)), separator_(separator) {}

    bool feed(QStringView text, QString* error);
    bool finish(QString* error);  // after the last piece
    bool stopped() const { return stopped_; }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted, CarriageReturn };
    bool fail(const QString& what, QString* error);
    bool endField();
    bool endRecord();
    bool step(QChar c, QString* error);

    EachRecord each_;
    QChar separator_;
    State state_ = State::FieldStart;
    QString field_;
    QStringList record_;
    int line_ = 1;
    int quoteLine_ = 1;  // where the open quoted field started
    bool stopped_ = false;
};

// The records of the whole text, as CsvParser reads them.
std::optional<std::vector<QStringList>> parseCsv(const QString& text, QString* error);

// The separators spreadsheets write, with the names messages give them.
struct CsvSeparator {
    QChar character;
    const char* name;
};
inline constexpr CsvSeparator kCsvSeparators[] = {{u',', "comma"}, {u';', "semicolon"}, {u'\t', "tab"}};
std::optional<CsvSeparator> csvSeparatorNamed(const QString& name);  // a name above, or the character itself
// The separator of a file whose first line is its header: of those above, the one the
// line holds most of outside quotes (field names hold none), a comma when it holds none.
CsvSeparator csvSeparatorOf(QStringView headerLine);

// One record, with its CRLF.
QString csvRecord(const QStringList& fields);

}  // namespace salary::exchange
