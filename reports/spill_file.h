#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QFile;

namespace salary::reports {

// Runs of records too many to hold at once, written one after another to a private
// temporary file (0600, removed when this goes) and read back a run at a time, each
// through a small buffer of its own. The file is made only when the first record is
// written.
class SpillFile {
public:
    SpillFile();
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends a record to the run being written. False with *error set when the file
    // cannot be made or written.
    bool append(const QByteArray& record, QString* error);
    // Ends the run being written; the next append starts another.
    bool endRun(QString* error);
    int runs() const { return static_cast<int>(runs_.size()); }

    // Reads one run's records in the order they were written.
    class Reader {
    public:
        Reader(QFile* file, qint64 from, qint64 to) : file_(file), at_(from), to_(to) {}
        // The next record into *record; false at the end (*error empty) or when the
        // read fails (*error set).
        bool next(QByteArray* record, QString* error);

    private:
        bool fill(qsizetype needed, QString* error);
        QFile* file_;
        qint64 at_, to_;  // what is still to be read from the file
        QByteArray buffer_;
        qsizetype used_ = 0;  // of buffer_
    };
    Reader reader(int run) const;

private:
    std::unique_ptr<QFile> file_;
    std::vector<std::pair<qint64, qint64>> runs_;  // from, to
    qint64 written_ = 0, runStart_ = 0;
};

}  // namespace salary::reports
