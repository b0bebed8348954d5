#include "csv.h"

namespace salary::exchange {
namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';

bool needsQuotes(const QString& field) {
    if (field.isEmpty())
        return false;
    return field.contains(kQuote) || field.contains(kComma) || field.contains(u'\n') ||
           field.contains(u'\r') || field.front().isSpace() || field.back().isSpace();
}

}  // namespace

std::optional<std::vector<QStringList>> parseCsv(const QString& text, QString* error) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto fail = [&](const QString& what) {
        *error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return std::nullopt;
    };
    const auto endRecord = [&] {
        record << field;
        field.clear();
        if (record.size() > 1 || !record.front().isEmpty())
            records.push_back(record);
        record.clear();
    };
    while (i < n) {
        if (text[i] == kQuote && field.isEmpty()) {
            const int startLine = line;
            for (++i;; ++i) {
                if (i >= n) {
                    line = startLine;
                    return fail(QStringLiteral("a quoted field is never closed"));
                }
                if (text[i] == kQuote) {
                    if (i + 1 < n && text[i + 1] == kQuote) {
                        field += kQuote;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == u'\n')
                    ++line;
                field += text[i];
            }
            if (i < n && text[i] != kComma && text[i] != u'\n' && text[i] != u'\r')
                return fail(QStringLiteral("text follows the closing quote of a field"));
            continue;
        }
        const QChar c = text[i++];
        if (c == kComma) {
            record << field;
            field.clear();
        } else if (c == u'\r') {
            // Lines of old Macintosh files end so; read on, the whole file would be one record.
            if (i >= n || text[i] != u'\n')
                return fail(QStringLiteral("a line ends with a carriage return alone; lines must end with CRLF or LF"));
            continue;  // the LF ends the record
        } else if (c == u'\n') {
            endRecord();
            ++line;
        } else if (c == kQuote) {
            return fail(QStringLiteral("a quote inside a field that does not start with one"));
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        endRecord();
    return records;
}

QString csvRecord(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields) {
        if (needsQuotes(f))
            quoted << kQuote + QString(f).replace(kQuote, QStringLiteral("\"\"")) + kQuote;
        else
            quoted << f;
    }
    return quoted.join(kComma) + QStringLiteral("\r\n");
}

}  // namespace salary::exchange
