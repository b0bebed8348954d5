#pragma once

#include "model/schema.h"

#include <QString>
#include <QVariant>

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

// The rows of one table as a file holds them.
struct SourceRows {
    model::TableId table = model::TableId::Salary;
    QString fileName;  // as shown in messages: "SALARY.DB", "SALARY.csv"
    std::vector<SourceRow> rows;
};

}  // namespace salary::exchange
