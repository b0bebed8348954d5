#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace salary::exchange {

// The files of one export. Each is written beside its final name and all are moved
// into place only once every one is complete, so that an export that fails leaves
// the folder as it was.
class ExportFiles {
public:
    ExportFiles();
    ~ExportFiles();  // removes what was written and not committed
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;

    // Creates the folder if needed and a file to write for each name. Without force,
    // refuses when any of the files is already there.
    bool begin(const QString& dir, const QStringList& names, bool force, QString* error);
    QString writePath(int index) const;  // where to write the file of names[index]
    QString finalPath(int index) const;
    // Moves every file to its name; without force, never over a file that appeared
    // since begin().
    bool commit(QString* error);

private:
    QString dir_;
    QStringList names_;
    bool force_ = false;
    std::vector<std::unique_ptr<QTemporaryFile>> files_;
};

}  // namespace salary::exchange
