/*
 * Frames each record as a four-byte little-endian length and its bytes, and appends it to one
 * temporary file. Ending a run notes the byte range it covers, which a reader later walks on its
 * own. Readers share the file handle but keep their own offset and buffer, so a merge can take
 * records from several runs in turn.
 */
#include "spill_file.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

namespace salary::reports {
namespace {

constexpr qsizetype kLengthBytes = 4;
// Per run being read: a merge of a hundred runs keeps a few MB of buffers.
constexpr qint64 kReadBuffer = 32 * 1024;

QString failure(const QFile& file) {
    return QStringLiteral("Cannot write the report's working file in %1: %2")
        .arg(QDir::toNativeSeparators(QDir::tempPath()), file.errorString());
}

}  // namespace

SpillFile::SpillFile() = default;
SpillFile::~SpillFile() = default;

bool SpillFile::append(const QByteArray& record, QString* error) {
    if (!file_) {
        // QTemporaryFile makes its file afresh (never through a link) and for its owner alone.
        auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("salary-report")));
        if (!file->open()) {
            *error = failure(*file);
            return false;
        }
        file_ = std::move(file);
    }
    char length[kLengthBytes];
    qToLittleEndian(static_cast<quint32>(record.size()), length);
    if (file_->write(length, kLengthBytes) != kLengthBytes || file_->write(record) != record.size()) {
        *error = failure(*file_);
        return false;
    }
    written_ += kLengthBytes + record.size();
    return true;
}

bool SpillFile::endRun(QString* error) {
    // A run without records is not noted, so a repeated call adds nothing.
    if (!file_ || written_ == runStart_)
        return true;
    if (!file_->flush()) {
        *error = failure(*file_);
        return false;
    }
    runs_.push_back({runStart_, written_});
    runStart_ = written_;
    return true;
}

SpillFile::Reader SpillFile::reader(int run) const {
    // The index is unchecked and must be from 0 to runs() - 1. The reader borrows the file, so it
    // must not outlive this object.
    const auto& [from, to] = runs_[static_cast<std::size_t>(run)];
    return Reader(file_.get(), from, to);
}

bool SpillFile::Reader::fill(qsizetype needed, QString* error) {
    if (buffer_.size() - used_ >= needed)
        return true;
    buffer_.remove(0, used_);
    used_ = 0;
    // With 32768 bytes buffered and a 100000-byte record, needed is 100004 and 67236 more are
    // read, unless the run ends sooner.
    const qint64 more = std::min(to_ - at_, std::max<qint64>(kReadBuffer, needed - buffer_.size()));
    const qsizetype had = buffer_.size();
    buffer_.resize(had + static_cast<qsizetype>(more));
    // Another reader may have moved the shared position, hence the seek.
    if (more < needed - had || !file_->seek(at_) || file_->read(buffer_.data() + had, more) != more) {
        *error = QStringLiteral("Cannot read the report's working file back: %1").arg(file_->errorString());
        return false;
    }
    at_ += more;
    return true;
}

bool SpillFile::Reader::next(QByteArray* record, QString* error) {
    error->clear();
    if (used_ == buffer_.size() && at_ == to_)
        return false;
    if (!fill(kLengthBytes, error))
        return false;
    const auto length = static_cast<qsizetype>(qFromLittleEndian<quint32>(buffer_.constData() + used_));
    // The prefix is counted again because used_ has not moved past it yet.
    if (!fill(kLengthBytes + length, error))
        return false;
    *record = buffer_.mid(used_ + kLengthBytes, length);
    used_ += kLengthBytes + length;
    return true;
}

}  // namespace salary::reports
