/*
 * Reads a table's CSV file block by block and hands each data row to the caller as cells in the
 * table's field order. Text is held back until the first line is whole, because the separator must
 * be known before the parser is made. From then on the parser calls take() for each record: the
 * first is matched with the table's fields, later ones become rows. When take() ends the parsing,
 * the reason travels through stop, as the parser gives none of its own.
 */
#include "csv_source.h"

#include "csv_values.h"
#include "field_matching.h"
#include "spreadsheet_changes.h"

#include <QStringDecoder>

namespace salary::exchange {
namespace {

constexpr qint64 kBlockSize = qint64{1} << 20;

// Told with a header row that does not fit: a file saved with another separator
// fails there first.
QString readWith(const CsvSeparator& separator) {
    return QStringLiteral(" (the header row read with a %1 between fields)").arg(QLatin1String(separator.name));
}

}  // namespace

bool readCsvRows(model::TableId id, QIODevice& file, const CsvReading& reading, const EachSourceRow& each,
                 QString* error) {
    const model::TableDef& def = model::table(id);
    QStringList header;
    std::optional<std::vector<int>> positions;
    QString stop;  // why reading stopped, when a row's taker or the header stopped it
    std::optional<CsvSeparator> separator = reading.separator;
    SourceRow row;  // one for every record: its cells are all set again
    const auto take = [&](const QStringList& record) {
        if (!positions) {
            header = record;
            positions = matchFields(header, def, &stop);
            if (!positions)
                stop += readWith(*separator);
            return positions.has_value();
        }
        row.problem.clear();
        // A row of the wrong width is still handed on, with a problem and no cells, so that each
        // decides whether reading continues.
        if (record.size() != header.size()) {
            row.cells.clear();
            row.problem = QStringLiteral("it has %1 cells where the header row has %2")
                              .arg(record.size())
                              .arg(header.size());
        } else {
            row.cells.resize(def.fields.size());
            for (qsizetype i = 0; i < record.size(); ++i) {
                // positions gives the field index for each column: with {2, 0, 1} the first cell
                // of a record goes into cells[2].
                const int field = (*positions)[static_cast<std::size_t>(i)];
                row.cells[static_cast<std::size_t>(field)] = csvCell(def.fields[field], record.at(i));
                if (reading.changes)
                    reading.changes->see(field, record.at(i));
            }
        }
        return each(row, &stop);
    };
    // The parser starts once the header line is whole, for the separator it shows.
    std::optional<CsvParser> parser;
    QString headerText;
    const auto started = [&](bool atEnd) {
        if (!parser && (atEnd || headerText.contains(u'\n'))) {
            // Without a line feed indexOf() gives -1, and left(-1) is the whole text, so a file of
            // one unended line works as well.
            if (!separator)
                separator = csvSeparatorOf(QStringView(headerText).left(headerText.indexOf(u'\n')));
            parser.emplace(take, separator->character);
            return true;
        }
        return parser.has_value();
    };
    // One decoder serves all blocks, since it keeps the start of a character that a block boundary
    // cuts in two.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray block;
    const auto parsed = [&](const QString& text) {
        if (!parser) {
            headerText += text;
            if (!started(false))
                return true;
        }
        // The first feed takes all the text held back, which already includes this piece; later
        // feeds take the piece alone.
        const QString& fed = headerText.isEmpty() ? text : headerText;
        const bool ok = parser->feed(fed, error);
        headerText.clear();
        if (ok)
            return true;
        // An error of the parser before the header is matched may come from a wrong separator, so
        // the message then names the one used.
        if (parser->stopped())
            *error = stop;
        else if (!positions)
            *error += readWith(*separator);
        return false;
    };
    while (!file.atEnd()) {
        block = file.read(kBlockSize);
        // An empty block short of the end is a failed read, not the end of the file.
        if (block.isEmpty() && !file.atEnd()) {
            *error = QStringLiteral("the file cannot be read: %1").arg(file.errorString());
            return false;
        }
        const QString text = utf8.decode(block);
        if (utf8.hasError()) {
            *error = QStringLiteral("the file is not UTF-8 text");
            return false;
        }
        if (!parsed(text))
            return false;
    }
    // A sequence cut short at the end of the file.
    const QString rest = utf8.decode(QByteArray());
    if (utf8.hasError() || !rest.isEmpty() || !utf8.isValid()) {
        *error = QStringLiteral("the file is not UTF-8 text");
        return false;
    }
    // No line feed came, so nothing has been parsed yet; the held text is fed now.
    if (!parser) {
        started(true);
        if (!parsed(QString()))
            return false;
    }
    // A last line without a line end reaches take() only here, so the header match or each can
    // still stop the reading.
    if (!parser->finish(error)) {
        if (parser->stopped())
            *error = stop;
        return false;
    }
    // The parser skips empty lines, so a file of nothing else ends here too.
    if (!positions) {
        *error = QStringLiteral("the file is empty; it needs a header row of field names");
        return false;
    }
    return true;
}

}  // namespace salary::exchange
