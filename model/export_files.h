#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace salary::model {

// Who may read a file once it is in place: its owner alone (a file that holds
// personal values), or whoever the umask lets.
enum class FileReaders { Owner, Umask };

// The files of one command's output. Each is written beside its final name, synced,
// and moved into place only once every one is complete, so that a command that fails
// leaves the folder as it was. A file already at a final name is replaced only with
// force, and then a link is replaced itself, never its target.
class ExportFiles {
public:
    ExportFiles();
    ~ExportFiles();  // removes what was written and not committed
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;

    // The files of an export: creates the folder if needed and a file to write for
    // each name, readable by the owner alone. Without force, refuses when any of the
    // files is already there.
    bool begin(const QString& dir, const QStringList& names, bool force, QString* error);
    // One file, in a folder that must exist.
    bool beginFile(const QString& path, bool force, FileReaders readers, QString* error);

    // Where a writer that fills the file of names[index] by its name writes it; it
    // closes the file before commit().
    QString writePath(int index) const;
    QString finalPath(int index) const;
    // Appends to the file of names[index]. The first failure is kept, and commit()
    // then refuses with it.
    bool write(int index, QByteArrayView bytes);
    // The file of names[index] as a device open for writing, for a writer that takes
    // one; its writes go through write().
    std::unique_ptr<QIODevice> device(int index);

    // Syncs every file to disk, then moves each to its name; without force, never
    // over a file that appeared since begin().
    bool commit(QString* error);

private:
    struct File {
        QString temporary;
        int fd = -1;
        bool moved = false;
    };
    bool start(const QString& dir, const QStringList& names, bool force, FileReaders readers, QString* error);
    bool fail(int index, int error);

    QString dir_;
    QStringList names_;
    bool force_ = false;
    std::vector<File> files_;
    QString failure_;  // the first write that failed, in words
};

}  // namespace salary::model
