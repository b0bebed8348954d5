/*
 * Writes a table to a CSV file through a file descriptor, gathering records in memory and passing
 * them on in larger pieces. open() comes first and queues the header row, add() queues a row, and
 * finish() must end the work: the destructor closes the file without writing what is still
 * pending.
 */
#include "csv_writer.h"

#include "csv.h"
#include "csv_values.h"

#include "model/system_io.h"

#include <QFile>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace salary::exchange {
namespace {

using model::systemText;
using model::writeAll;

constexpr qsizetype kWriteSize = 1 << 16;

}  // namespace

CsvTableWriter::~CsvTableWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool CsvTableWriter::open(const QString& path, model::TableId table, QString* error) {
    table_ = table;
    path_ = path;
    pending_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    // O_NOFOLLOW makes this fail when path itself is a symbolic link; mode 0600 applies only to a
    // file created here.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        *error = QStringLiteral("%1 cannot be created: %2").arg(path, systemText());
        return false;
    }
    QStringList names;
    for (const model::FieldDef& f : model::table(table).fields)
        names << QLatin1String(f.name);
    return write(names, error);
}

bool CsvTableWriter::add(const model::Record& row, qint64, QString* error) {
    const model::TableDef& def = model::table(table_);
    QStringList cells;
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        cells << csvText(def.fields[i], row.values.at(i));
    return write(cells, error);
}

bool CsvTableWriter::finish(QString* error) {
    if (!flush(error))
        return false;
    // A full disk may show only here, when the written blocks get their place.
    if (fsync(fd_) != 0)
        return failed(errno, error);
    // fd_ is given up before the result is known, so the destructor does not close the same number
    // again when close() fails.
    if (::close(std::exchange(fd_, -1)) != 0)
        return failed(errno, error);
    return true;
}

bool CsvTableWriter::failed(int reason, QString* error) const {
    *error = QStringLiteral("%1 cannot be written: %2").arg(path_, systemText(reason));
    return false;
}

bool CsvTableWriter::flush(QString* error) {
    if (!writeAll(fd_, pending_))
        return failed(errno, error);
    pending_.clear();
    return true;
}

bool CsvTableWriter::write(const QStringList& fields, QString* error) {
    pending_ += csvRecord(fields).toUtf8();
    // Below 65536 bytes a record is only queued, so a write error may be reported many rows after
    // the one it concerns.
    return pending_.size() < kWriteSize || flush(error);
}

}  // namespace salary::exchange
