#pragma once

#include "table_file_writer.h"

#include <QString>

#include <memory>

namespace salary::exchange {

// Writes one table as a Paradox table file: pxlib makes the header (the table's fields
// in order, text in code page 437, the "ascii" language driver, which the header
// names); the data blocks are filled in memory and each written once.
class ParadoxTableWriter : public TableFileWriter {
public:
    ParadoxTableWriter();
    ~ParadoxTableWriter() override;
    ParadoxTableWriter(const ParadoxTableWriter&) = delete;
    ParadoxTableWriter& operator=(const ParadoxTableWriter&) = delete;

    bool open(const QString& path, model::TableId table, QString* error) override;
    // Refuses a value that the file cannot hold: a character outside code page 437, a
    // date outside the years 1 to 9999, a BCD number of more than 30 digits before
    // the point.
    bool add(const model::Record& row, qint64 rowNumber, QString* error) override;
    bool finish(QString* error) override;

    // The most rows a table file of this table holds: its blocks are numbered in 16 bits.
    static qint64 mostRows(model::TableId table);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace salary::exchange
