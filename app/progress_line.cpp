/*
 * Draws a one-line progress bar on the error stream and removes it before other text is written
 * there. show redraws the line in place, clear erases it, and ClearingDevice clears it ahead of
 * each message it passes on. When quiet, or when standard error is no terminal, show draws
 * nothing, but the clock still runs for elapsedText.
 */
#include "progress_line.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace salary::app {
namespace {

constexpr int kBarWidth = 24;
constexpr qint64 kRedrawMs = 100;
// An estimate from the first moments says little.
constexpr qint64 kEstimateAfterMs = 1000;

QString timeLeft(qint64 elapsedMs, double done) {
    if (elapsedMs < kEstimateAfterMs || done <= 0.0 || done >= 1.0)
        return {};
    // Assumes the rest goes at the pace so far: 21000 ms at 0.25 done leaves 63 s, shown as ", 1
    // min 03 s left".
    const auto seconds = static_cast<qint64>(std::ceil(static_cast<double>(elapsedMs) * (1.0 - done) / done / 1000.0));
    if (seconds < 60)
        return QStringLiteral(", %1 s left").arg(seconds);
    return QStringLiteral(", %1 min %2 s left").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString secondsText(qint64 milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

bool ProgressLine::isTerminal(int fd) { return ::isatty(fd) == 1; }

ProgressLine::ProgressLine(QTextStream& err, bool quiet, QString unit)
    : err_(err), shown_(!quiet && isTerminal(STDERR_FILENO)), unit_(std::move(unit)) {
    since_.start();
}

ProgressLine::~ProgressLine() {
    messages_.flush();
    clear();
}

void ProgressLine::show(qint64 count, double done) {
    if (!shown_)
        return;
    const qint64 now = since_.elapsed();
    // drawnAt_ is negative while no line stands, so the first call draws at once and later ones
    // wait out kRedrawMs.
    if (drawnAt_ >= 0 && now - drawnAt_ < kRedrawMs)
        return;
    drawnAt_ = now;
    done = std::clamp(std::isfinite(done) ? done : 0.0, 0.0, 1.0);
    const int filled = static_cast<int>(done * kBarWidth);
    // The return overwrites the old line, and the closing escape erases what a longer one left
    // behind.
    err_ << '\r' << '[' << QString(filled, u'#') << QString(kBarWidth - filled, u'.') << "] "
         << QLocale::c().toString(count) << ' ' << unit_ << ", " << static_cast<int>(done * 100) << '%'
         << timeLeft(now, done) << "\x1b[K";
    err_.flush();
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_)
        return;
    err_ << "\r\x1b[K";
    err_.flush();
    drawn_ = false;
    drawnAt_ = -1;
}

ProgressLine::ClearingDevice::ClearingDevice(ProgressLine& line) : line_(line) { open(QIODevice::WriteOnly); }

qint64 ProgressLine::ClearingDevice::writeData(const char* data, qint64 length) {
    line_.clear();
    line_.err_ << QString::fromUtf8(data, length);
    line_.err_.flush();
    return length;
}

QString ProgressLine::elapsedText() const { return secondsText(since_.elapsed()); }

}  // namespace salary::app
