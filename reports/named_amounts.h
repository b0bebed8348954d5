#pragma once

#include "spill_file.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace salary::reports {

// An employee a report names apart from its lines, with what the store holds for it and
// what the report computed (cents).
struct NamedAmounts {
    QString name;
    std::int64_t stored = 0;
    std::int64_t computed = 0;
};

// Named employees in the order added, as many as the office has: written to a private
// working file as they come, read back as often as asked once finished.
class NamedAmountsList {
public:
    bool add(const NamedAmounts& named, QString* error);
    bool finish(QString* error);
    qint64 size() const { return size_; }
    // False when take stops (*error empty) or the file cannot be read back (*error set).
    bool forEach(const std::function<bool(const NamedAmounts&)>& take, QString* error) const;

private:
    SpillFile file_;
    qint64 size_ = 0;
};

}  // namespace salary::reports
