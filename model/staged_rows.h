#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace salary::model {

// Rows of a batch on their way into one of its temporary tables, a list of values per
// column in plain values (see Engine::sendStagedRows). A blank is NULL.
struct StagedRows {
    QString table;        // with its schema
    QStringList columns;  // quoted: NAME, the other keys (whole numbers), then the results
    std::vector<QByteArray> names;                           // NAME, UTF-8
    std::vector<std::vector<std::optional<qint64>>> keys;    // the keys after NAME
    std::vector<std::vector<std::optional<double>>> values;  // the results, each in its field's own form

    std::size_t size() const { return names.size(); }
    void clear() {
        names.clear();
        for (auto& k : keys)
            k.clear();
        for (auto& v : values)
            v.clear();
    }
};

}  // namespace salary::model
