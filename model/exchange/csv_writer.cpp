#include "csv_writer.h"

#include "csv.h"
#include "csv_values.h"

#include <unistd.h>

namespace salary::exchange {

bool CsvTableWriter::open(const QString& path, model::TableId table, QString* error) {
    table_ = table;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("%1 cannot be created: %2").arg(path, file_.errorString());
        return false;
    }
    QStringList names;
    for (const model::FieldDef& f : model::table(table).fields)
        names << QLatin1String(f.name);
    return write(names, error);
}

bool CsvTableWriter::add(const model::Record& row, qint64, QString* error) {
    const model::TableDef& def = model::table(table_);
    QStringList cells;
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        cells << csvText(def.fields[i], row.values.at(i));
    return write(cells, error);
}

bool CsvTableWriter::finish(QString* error) {
    if (!file_.flush() || fsync(file_.handle()) != 0) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(file_.fileName(), file_.errorString());
        return false;
    }
    file_.close();
    return true;
}

bool CsvTableWriter::write(const QStringList& fields, QString* error) {
    const QByteArray bytes = csvRecord(fields).toUtf8();
    if (file_.write(bytes) != bytes.size()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}

}  // namespace salary::exchange
