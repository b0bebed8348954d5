#pragma once

#include "schema.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <string_view>

namespace salary::model {

// The engine's part of a DirectQuery: a statement run through the engine's own
// library on a Qt database's connection. Each engine has its own (Engine::directReader).
class DirectReader {
public:
    virtual ~DirectReader() = default;
    virtual bool prepare(const QByteArray& sql, QString* error) = 0;
    virtual bool isPrepared() const = 0;
    virtual void bind(const QByteArray& text) = 0;
    virtual void bind(qint64 value) = 0;
    virtual bool exec(QString* error) = 0;
    virtual bool execInParts(QString* error) = 0;
    virtual void execAhead() = 0;
    virtual bool next() = 0;
    virtual bool finish(QString* error) = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::string_view text(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual QVariant value(const FieldDef& field, int column) const = 0;
};

}  // namespace salary::model
