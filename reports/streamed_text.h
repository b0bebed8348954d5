#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace salary::reports {

// Where a report's text goes, a piece at a time, in UTF-8; false when it cannot take
// it (the writer then stops).
using TextSink = std::function<bool(QByteArrayView utf8)>;

// Text gathered into pieces of some tens of KB before it goes to the sink, so that a
// report of a million lines is neither held whole nor written a line at a time.
class TextPieces {
public:
    explicit TextPieces(const TextSink& sink) : sink_(sink) {}
    bool add(const QString& text) { return addUtf8(text.toUtf8()); }
    bool addUtf8(QByteArrayView utf8);
    bool finish();  // hands on what is left

private:
    const TextSink& sink_;
    QByteArray pending_;
    bool failed_ = false;
};

// A JSON object written exactly as QJsonDocument writes it indented, its keys in
// order, with the arrays under some keys written an element at a time in between.
class StreamedJsonObject {
public:
    // fields: every key but the arrays'. The arrays are written in the order of their
    // keys, as the object holds them.
    StreamedJsonObject(const QJsonObject& fields, const QStringList& arrayKeys, TextPieces& out);
    StreamedJsonObject(const QJsonObject& fields, const QString& arrayKey, TextPieces& out)
        : StreamedJsonObject(fields, QStringList{arrayKey}, out) {}
    bool begin();  // the keys before the first array, and its opening
    bool element(const QJsonObject& element);
    bool nextArray();  // the array's close, the keys up to the next array, and its opening
    bool end();  // the last array's close and the keys after it; finish() the pieces after

private:
    TextPieces& out_;
    QList<QByteArray> between_;  // before the first array, between each two, after the last
    qsizetype array_ = 0;
    bool first_ = true;
};

}  // namespace salary::reports
