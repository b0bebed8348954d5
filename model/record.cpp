/*
 * Reaches a record's values by field name through its table's definition; a name the table lacks
 * throws instead of touching another field.
 */
#include "record.h"

namespace salary::model {

Record Record::blank(TableId id) {
    Record r;
    r.table = id;
    r.values.resize(model::table(id).fields.size());
    return r;
}

QVariant Record::value(const QString& fieldName) const {
    return values.at(static_cast<std::size_t>(fieldIndex(def(), fieldName).value()));
}

void Record::setValue(const QString& fieldName, const QVariant& v) {
    values.at(static_cast<std::size_t>(fieldIndex(def(), fieldName).value())) = v;
}

}  // namespace salary::model
