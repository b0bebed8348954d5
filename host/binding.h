#pragma once

#include "model/schema.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace salary::host {

// What a field object shows: a column of the current row of its table, the record
// number, a value of the form's own (bound to no table), or an expression.
struct Binding {
    enum class Kind { Column, RecordNumber, Unbound, Calculated };
    Kind kind = Kind::Unbound;
    model::TableId table{};
    QString column;
    std::function<QVariant()> expression;

    static Binding columnOf(model::TableId t, QString c) { return {Kind::Column, t, std::move(c), {}}; }
    static Binding recordNumber() { return {Kind::RecordNumber, {}, {}, {}}; }
    static Binding unbound() { return {}; }
    static Binding calculated(std::function<QVariant()> f) {
        return {Kind::Calculated, {}, {}, std::move(f)};
    }
};

// A widget that shows a bound value. Typed text that is not yet taken into the row
// is committed before anything leaves the row.
class FieldObject {
public:
    virtual ~FieldObject() = default;
    virtual void refresh() = 0;
    // Takes typed text into the row; false with *error set when the text does not fit.
    virtual bool commitPending(QString* error) {
        (void)error;
        return true;
    }
    // Drops typed text not yet taken into the row.
    virtual void discardPending() {}
    // Holds typed text not yet taken into the row.
    virtual bool hasPending() const { return false; }
    virtual void setEditable(bool editable) = 0;
};

}  // namespace salary::host
