#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace salary::testing {

// A file system of 64 KiB filled up to its last page: a file of more than 4 KiB
// fills it, and the write that does so comes back short. Mounting takes root; where
// it fails, available() says why.
class SmallDisk {
public:
    SmallDisk() {
        if (geteuid() != 0) {
            why_ = QStringLiteral("a small file system needs root to be mounted");
            return;
        }
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder_.path()}) != 0) {
            why_ = QStringLiteral("tmpfs cannot be mounted here");
            return;
        }
        mounted_ = true;
        QFile fill(QDir(folder_.path()).filePath("fill"));
        if (!fill.open(QIODevice::WriteOnly) || fill.write(QByteArray(60 * 1024, 'x')) != 60 * 1024 || !fill.flush())
            why_ = QStringLiteral("the small file system cannot be filled");
    }
    ~SmallDisk() {
        if (mounted_)
            QProcess::execute("umount", {folder_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return why_.isEmpty(); }
    QString why() const { return why_; }
    QString path() const { return folder_.path(); }
    // What is in the folder besides the filling: after a failed write, nothing.
    QStringList leftOver() const {
        QStringList entries = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeOne("fill");
        return entries;
    }

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace salary::testing
