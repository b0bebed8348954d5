/*
 * Writes refusals through a QDataStream to a temporary file and reads them back through the same
 * stream. The calls go in order: open, add for each refusal, rewind, then peek and take in turn.
 */
#include "refusal_log.h"

#include "model/system_io.h"

namespace salary::exchange {

bool RefusalLog::open(QString* error) {
    if (!file_.open()) {
        *error = QStringLiteral("no temporary file can be made for the refused rows: %1").arg(file_.errorString());
        return false;
    }
    stream_.setDevice(&file_);
    return true;
}

bool RefusalLog::add(const Refusal& r, QString* error) {
    // peek reads these four fields in this same order.
    stream_ << r.fileName << r.row << r.field << r.reason;
    if (stream_.status() != QDataStream::Ok) {
        // The system's reason, read at once: Qt gives none for a write a full disk cut short.
        *error = QStringLiteral("the refused rows cannot be written down: %1").arg(model::systemText());
        return false;
    }
    return true;
}

bool RefusalLog::rewind(QString* error) {
    if (!file_.flush() || !file_.seek(0)) {
        *error = QStringLiteral("the refused rows cannot be read back: %1").arg(model::systemText());
        return false;
    }
    stream_.resetStatus();
    next_.reset();
    return true;
}

const std::optional<Refusal>& RefusalLog::peek() {
    // Reads only when none is held, so repeated calls give the same refusal until take clears it.
    // A record that fails to read leaves nullopt, like the end.
    if (!next_ && !stream_.atEnd()) {
        Refusal r;
        stream_ >> r.fileName >> r.row >> r.field >> r.reason;
        if (stream_.status() == QDataStream::Ok)
            next_ = std::move(r);
    }
    return next_;
}

}  // namespace salary::exchange
