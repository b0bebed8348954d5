#pragma once

#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <QTextStream>

namespace salary::app {

// A long command's progress on standard error while it is a terminal: a bar, the
// count so far and the time left, redrawn in place a few times a second and cleared
// when the command is done. Nothing at all when standard error is a file or a pipe,
// or with --quiet.
class ProgressLine {
public:
    ProgressLine(QTextStream& err, bool quiet, QString unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // count of unit so far; done: the part of the whole, from 0 to 1.
    void show(qint64 count, double done);
    // Clears the line, for what the command says next.
    void clear();
    // Standard error for what the command says while its progress is shown: each
    // write clears the line first.
    QTextStream& messages() { return messages_; }

    // The time since the command began, as its summary says it: "0.4 s".
    QString elapsedText() const;

    static bool isTerminal(int fd);

private:
    class ClearingDevice : public QIODevice {
    public:
        explicit ClearingDevice(ProgressLine& line);

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 length) override;

    private:
        ProgressLine& line_;
    };

    QTextStream& err_;
    bool shown_;
    QString unit_;
    QElapsedTimer since_;
    qint64 drawnAt_ = -1;
    bool drawn_ = false;
    ClearingDevice device_{*this};
    QTextStream messages_{&device_};
};

// Seconds as a summary says them.
QString secondsText(qint64 milliseconds);

}  // namespace salary::app
