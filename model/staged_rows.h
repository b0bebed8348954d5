#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace salary::model {

// Rows of a batch on their way into one of its temporary tables, a list of values per
// column (see Engine::sendStagedRows).
struct StagedRows {
    QString table;        // with its schema
    QStringList columns;  // quoted: NAME, the other keys (whole numbers), then the results
    int keys = 0;         // the columns before the results, NAME among them
    std::vector<const FieldDef*> results;
    const std::vector<QVariantList>* values = nullptr;  // one list per column
};

}  // namespace salary::model
