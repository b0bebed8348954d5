#pragma once

#include "model/record.h"

#include <QString>

namespace salary::exchange {

// Writes the rows of one table into a file of some format, one row at a time.
class TableFileWriter {
public:
    virtual ~TableFileWriter() = default;
    // Creates the file, replacing what is at path.
    virtual bool open(const QString& path, model::TableId table, QString* error) = 0;
    // Adds one row, numbered for messages; refuses, adding nothing, a row the format
    // cannot hold.
    virtual bool add(const model::Record& row, qint64 rowNumber, QString* error) = 0;
    // Completes the file and closes it.
    virtual bool finish(QString* error) = 0;
};

}  // namespace salary::exchange
