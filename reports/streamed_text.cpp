#include "streamed_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace salary::reports {
namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;
// An element of an array that is the value of a key of the outermost object.
constexpr char kElementIndent[] = "        ";

}  // namespace

bool TextPieces::addUtf8(QByteArrayView utf8) {
    if (failed_)
        return false;
    pending_.append(utf8);
    if (pending_.size() < kPieceBytes)
        return true;
    failed_ = !sink_(pending_);
    pending_.clear();
    return !failed_;
}

bool TextPieces::finish() {
    if (failed_)
        return false;
    failed_ = !pending_.isEmpty() && !sink_(pending_);
    pending_.clear();
    return !failed_;
}

StreamedJsonObject::StreamedJsonObject(const QJsonObject& fields, const QStringList& arrayKeys, TextPieces& out)
    : out_(out) {
    // The whole object with the arrays empty, cut where the elements go: QJsonDocument
    // writes an empty array under a key of the outermost object as "[", a line break
    // and the key's indent before "]".
    QJsonObject whole = fields;
    for (const QString& key : arrayKeys)
        whole.insert(key, QJsonArray());
    const QByteArray text = QJsonDocument(whole).toJson(QJsonDocument::Indented);
    qsizetype from = 0;
    for (const QString& key : whole.keys()) {
        if (!arrayKeys.contains(key))
            continue;
        const QByteArray opening = "\n    \"" + key.toUtf8() + "\": [\n";
        const qsizetype at = text.indexOf(opening + "    ]", from) + opening.size();
        Q_ASSERT(at > opening.size());
        between_.push_back(text.mid(from, at - from));
        from = at;
    }
    between_.push_back(text.mid(from));
}

bool StreamedJsonObject::begin() { return out_.addUtf8(between_.front()); }

bool StreamedJsonObject::element(const QJsonObject& element) {
    QByteArray text = QJsonDocument(element).toJson(QJsonDocument::Indented);
    text.chop(1);  // the document's closing line break
    text.replace('\n', QByteArray("\n") + kElementIndent);
    const bool first = std::exchange(first_, false);
    return out_.addUtf8(QByteArray(first ? "" : ",\n") + kElementIndent + text);
}

bool StreamedJsonObject::nextArray() {
    Q_ASSERT(array_ + 2 < between_.size());
    const bool first = std::exchange(first_, true);
    return out_.addUtf8(QByteArray(first ? "" : "\n") + between_[++array_]);
}

bool StreamedJsonObject::end() {
    Q_ASSERT(array_ + 2 == between_.size());
    return out_.addUtf8(QByteArray(first_ ? "" : "\n") + between_.back());
}

}  // namespace salary::reports
