/*
 * Writes a table to a CSV file row by row, so the rows need not be gathered in memory first.
 * open() comes first, because it sets the table whose fields add() goes by and writes the header;
 * finish() comes last, and a file counts as written only when it returns true.
 */
#include "csv_writer.h"

#include "csv.h"
#include "csv_values.h"

#include <cerrno>
#include <cstring>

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
    // Values are matched to fields by position, in the same order as the names in the header.
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        cells << csvText(def.fields[i], row.values.at(i));
    return write(cells, error);
}

bool CsvTableWriter::finish(QString* error) {
    // Qt's own buffer must reach the system first, since fsync() covers only data already handed
    // over.
    if (!file_.flush())
        return failed(file_.errorString(), error);
    // A full disk may show only here, when the written blocks get their place.
    if (fsync(file_.handle()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)), error);
    file_.close();
    // close() returns nothing, so a failure in it shows only in error().
    if (file_.error() != QFileDevice::NoError)
        return failed(file_.errorString(), error);
    return true;
}

bool CsvTableWriter::failed(const QString& reason, QString* error) const {
    *error = QStringLiteral("%1 cannot be written: %2").arg(file_.fileName(), reason);
    return false;
}

bool CsvTableWriter::write(const QStringList& fields, QString* error) {
    const QByteArray bytes = csvRecord(fields).toUtf8();
    // A partly written record counts as a failure too.
    if (file_.write(bytes) != bytes.size())
        return failed(file_.errorString(), error);
    return true;
}

}  // namespace salary::exchange
