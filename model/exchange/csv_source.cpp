#include "csv_source.h"

#include "csv.h"
#include "csv_values.h"
#include "field_matching.h"

#include <QStringDecoder>

namespace salary::exchange {

std::optional<SourceRows> csvRows(model::TableId id, const QString& fileName, const QByteArray& content,
                                  QString* error) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(content);
    if (utf8.hasError()) {
        *error = QStringLiteral("the file is not UTF-8 text");
        return std::nullopt;
    }
    const auto records = parseCsv(text, error);
    if (!records)
        return std::nullopt;
    if (records->empty()) {
        *error = QStringLiteral("the file is empty; it needs a header row of field names");
        return std::nullopt;
    }
    const model::TableDef& def = model::table(id);
    const QStringList& header = records->front();
    const auto positions = matchFields(header, def, error);
    if (!positions)
        return std::nullopt;
    SourceRows out{id, fileName, {}};
    out.rows.reserve(records->size() - 1);
    for (auto record = records->begin() + 1; record != records->end(); ++record) {
        SourceRow row;
        if (record->size() != header.size()) {
            row.problem = QStringLiteral("it has %1 cells where the header row has %2")
                              .arg(record->size())
                              .arg(header.size());
        } else {
            row.cells.resize(def.fields.size());
            for (qsizetype i = 0; i < record->size(); ++i) {
                const int field = (*positions)[static_cast<std::size_t>(i)];
                row.cells[static_cast<std::size_t>(field)] = csvCell(def.fields[field], record->at(i));
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace salary::exchange
