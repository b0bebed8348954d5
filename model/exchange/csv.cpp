/*
 * Turns CSV text into records and records into CSV text. A state machine takes the text in pieces:
 * feed() copies runs of plain characters into the open field and gives the others to step(), which
 * ends fields and records. The open field, the record so far and the state are kept between calls,
 * so a piece may break off anywhere. finish() must follow the last piece, since a last line
 * without a line end is handed on only there.
 */
#include "csv.h"

#include <array>

namespace salary::exchange {
namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';

// Only the comma counts as a separator here, because csvRecord() joins with nothing else. The
// check for an empty field comes first, as front() and back() need a character.
bool needsQuotes(const QString& field) {
    if (field.isEmpty())
        return false;
    return field.contains(kQuote) || field.contains(kComma) || field.contains(u'\n') ||
           field.contains(u'\r') || field.front().isSpace() || field.back().isSpace();
}

}  // namespace

bool CsvParser::fail(const QString& what, QString* error) {
    *error = QStringLiteral("line %1: %2").arg(line_).arg(what);
    return false;
}

bool CsvParser::endField() {
    record_ << field_;
    field_.clear();
    state_ = State::FieldStart;
    return true;
}

bool CsvParser::endRecord() {
    endField();
    // An empty line arrives here as a record of one empty field and is dropped. A line that holds
    // only "" looks the same and is dropped too.
    const bool empty = record_.size() == 1 && record_.front().isEmpty();
    if (!empty && !each_(record_))
        stopped_ = true;
    record_.clear();
    return !stopped_;
}

bool CsvParser::step(QChar c, QString* error) {
    switch (state_) {
    case State::Quoted:
        // This quote may close the field or be the first of a doubled pair; the next character
        // tells which, and it may come only with the next piece. So "a""b" is read as a"b.
        if (c == kQuote) {
            state_ = State::QuoteInQuoted;
            return true;
        }
        if (c == u'\n')
            ++line_;
        field_ += c;
        return true;
    case State::QuoteInQuoted:
        if (c == kQuote) {  // doubled: one quote of the text
            field_ += kQuote;
            state_ = State::Quoted;
            return true;
        }
        state_ = State::AfterQuoted;
        [[fallthrough]];
    case State::AfterQuoted:
        if (c != separator_ && c != u'\n' && c != u'\r')
            return fail(QStringLiteral("text follows the closing quote of a field"), error);
        break;
    case State::CarriageReturn:
        // Lines of old Macintosh files end so; read on, the whole file would be one record.
        if (c != u'\n')
            return fail(QStringLiteral("a line ends with a carriage return alone; lines must end with CRLF or LF"),
                        error);
        break;
    case State::FieldStart:
        if (c == kQuote) {
            state_ = State::Quoted;
            quoteLine_ = line_;
            return true;
        }
        break;
    case State::Unquoted: break;
    }
    if (c == separator_)
        return endField();
    if (c == u'\r') {
        state_ = State::CarriageReturn;  // the LF ends the record
        return true;
    }
    if (c == u'\n') {
        const bool goOn = endRecord();
        ++line_;
        return goOn;
    }
    if (c == kQuote)
        return fail(QStringLiteral("a quote inside a field that does not start with one"), error);
    field_ += c;
    state_ = State::Unquoted;
    return true;
}

bool CsvParser::feed(QStringView text, QString* error) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        // A run of characters that only add to the field is taken whole, as step would
        // take them one by one.
        qsizetype end = i;
        if (state_ == State::FieldStart || state_ == State::Unquoted) {
            while (end < size && text[end] != separator_ && text[end] != kQuote && text[end] != u'\n' &&
                   text[end] != u'\r')
                ++end;
            // Set only when the run holds something: at a quote the state must still be
            // FieldStart, or step() would refuse the quote instead of opening a quoted field.
            if (end > i)
                state_ = State::Unquoted;
        } else if (state_ == State::Quoted) {
            for (; end < size && text[end] != kQuote; ++end)
                if (text[end] == u'\n')
                    ++line_;
        }
        // Without a run, step() takes exactly one character, so i moves on in every turn.
        if (end > i) {
            field_.append(text.sliced(i, end - i));
            i = end;
        } else if (!step(text[i++], error)) {
            return false;
        }
    }
    return true;
}

bool CsvParser::finish(QString* error) {
    switch (state_) {
    case State::Quoted:
        // line_ has run on to the end of the text by now; the message names the line where the
        // quote was opened.
        line_ = quoteLine_;
        return fail(QStringLiteral("a quoted field is never closed"), error);
    case State::CarriageReturn:
        return fail(QStringLiteral("a line ends with a carriage return alone; lines must end with CRLF or LF"), error);
    default: break;
    }
    // Nothing is left over when the text ended with a line end. After "a,b," the field is empty
    // but the record holds two, so the third, empty field is still added.
    if (!field_.isEmpty() || !record_.isEmpty() || state_ != State::FieldStart)
        return endRecord();
    return true;
}

std::optional<CsvSeparator> csvSeparatorNamed(const QString& name) {
    for (const CsvSeparator& s : kCsvSeparators)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0 || name == s.character)
            return s;
    return std::nullopt;
}

CsvSeparator csvSeparatorOf(QStringView headerLine) {
    std::array<qsizetype, std::size(kCsvSeparators)> counts{};
    bool quoted = false;
    for (const QChar c : headerLine) {
        // A doubled quote flips this twice and so changes nothing.
        if (c == kQuote)
            quoted = !quoted;
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (!quoted && c == kCsvSeparators[i].character)
                ++counts[i];
    }
    std::size_t most = 0;
    // Only a higher count wins, so a tie goes to the earlier entry and a line without separators
    // gives the comma. A;B;C,D counts one comma and two semicolons, hence semicolon.
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[most])
            most = i;
    return kCsvSeparators[most];
}

std::optional<std::vector<QStringList>> parseCsv(const QString& text, QString* error) {
    std::vector<QStringList> records;
    CsvParser parser([&](const QStringList& record) {
        records.push_back(record);
        return true;
    });
    if (!parser.feed(text, error) || !parser.finish(error))
        return std::nullopt;
    return records;
}

QString csvRecord(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields) {
        // The text a"b goes out as "a""b". The copy is needed because replace() changes the string
        // it is called on.
        if (needsQuotes(f))
            quoted << kQuote + QString(f).replace(kQuote, QStringLiteral("\"\"")) + kQuote;
        else
            quoted << f;
    }
    return quoted.join(kComma) + QStringLiteral("\r\n");
}

}  // namespace salary::exchange
