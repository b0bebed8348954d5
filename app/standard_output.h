#pragma once

#include <QIODevice>
#include <QString>

namespace salary::app {

// Standard output for a QTextStream, written straight to the system: a write it
// refuses (a full disk, a closed pipe) is kept, in the system's words, for the
// command to fail with.
class StandardOutput : public QIODevice {
public:
    StandardOutput();
    bool isSequential() const override { return true; }
    QString failure() const { return failure_; }  // empty while every write went through

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QString failure_;
};

}  // namespace salary::app
