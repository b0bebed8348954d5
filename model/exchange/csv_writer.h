#pragma once

#include "table_file_writer.h"

#include <QByteArray>

namespace salary::exchange {

// Writes one table as a CSV file in UTF-8: a header row of the field names, then one
// record per row, each value as csvText() shows it.
class CsvTableWriter : public TableFileWriter {
public:
    CsvTableWriter() = default;
    ~CsvTableWriter() override;
    CsvTableWriter(const CsvTableWriter&) = delete;
    CsvTableWriter& operator=(const CsvTableWriter&) = delete;

    bool open(const QString& path, model::TableId table, QString* error) override;
    bool add(const model::Record& row, qint64 rowNumber, QString* error) override;
    bool finish(QString* error) override;

private:
    bool write(const QStringList& fields, QString* error);
    bool flush(QString* error);
    bool failed(int reason, QString* error) const;
    QString path_;
    int fd_ = -1;
    QByteArray pending_;  // records not yet handed to the system
    model::TableId table_ = model::TableId::Salary;
};

}  // namespace salary::exchange
