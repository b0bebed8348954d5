#pragma once

#include "model/schema.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace salary::exchange {

// One value taken from a file, already of its field's type; or why it cannot be.
struct Cell {
    QVariant value;  // null when blank or unreadable
    QString problem; // why the file's value cannot be taken, empty when it can
    QString text;    // the file's text of an unreadable value, where it has one
};

struct SourceRow {
    std::vector<Cell> cells;  // in the table's field order
    QString problem;          // why the row as a whole cannot be read, empty when it can
};

// Takes each row of a table as its file holds them, in the file's order; false stops
// the reading, with *error telling why.
using EachSourceRow = std::function<bool(const SourceRow& row, QString* error)>;

}  // namespace salary::exchange
