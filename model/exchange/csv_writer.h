#pragma once

#include "table_file_writer.h"

#include <QFile>

namespace salary::exchange {

// Writes one table as a CSV file in UTF-8: a header row of the field names, then one
// record per row, each value as csvText() shows it.
class CsvTableWriter : public TableFileWriter {
public:
    bool open(const QString& path, model::TableId table, QString* error) override;
    bool add(const model::Record& row, qint64 rowNumber, QString* error) override;
    bool finish(QString* error) override;

private:
    bool write(const QStringList& fields, QString* error);
    bool failed(const QString& reason, QString* error) const;
    QFile file_;
    model::TableId table_ = model::TableId::Salary;
};

}  // namespace salary::exchange
