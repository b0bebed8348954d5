#include "commands.h"

#include "csv_source.h"
#include "csv_writer.h"
#include "export_files.h"
#include "import_plan.h"
#include "paradox_file.h"
#include "paradox_reader.h"
#include "paradox_source.h"
#include "paradox_writer.h"
#include "store_tables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <functional>

namespace salary::exchange {
namespace {

using model::TableId;

constexpr std::array kTables{TableId::Salary, TableId::Salpers, TableId::Salhist};

using ReadRows = std::function<std::optional<SourceRows>(TableId, const QString& path, const QString& fileName,
                                                         QString* error)>;
using MakeWriter = std::function<std::unique_ptr<TableFileWriter>()>;

QString fileNameOf(TableId id, const QString& extension) { return QLatin1String(model::table(id).name) + extension; }

// The file of that name in dir, found without regard to letter case when there is no
// exact match (copies from DOS and Windows often come in lower case).
QString findFile(const QString& dir, const QString& name) {
    const QDir d(dir);
    if (QFileInfo::exists(d.filePath(name)))
        return d.filePath(name);
    QStringList matches;
    for (const QString& entry : d.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches << entry;
    return matches.size() == 1 ? d.filePath(matches.front()) : QString();
}

std::optional<SourceRows> readParadoxRows(TableId id, const QString& path, const QString& fileName,
                                          QString* error) {
    const auto read = paradox::readTableFile(QFile::encodeName(path).toStdString());
    if (!read.table) {
        *error = QString::fromStdString(read.error);
        return std::nullopt;
    }
    return paradoxRows(id, fileName, *read.table, error);
}

std::optional<SourceRows> readCsvRows(TableId id, const QString& path, const QString& fileName, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the file cannot be opened: %1").arg(file.errorString());
        return std::nullopt;
    }
    if (file.size() > static_cast<qint64>(paradox::kMaxFileSize)) {
        *error = QStringLiteral("the file is larger than %1 bytes, more than this program reads")
                     .arg(paradox::kMaxFileSize);
        return std::nullopt;
    }
    const QByteArray content = file.read(static_cast<qint64>(paradox::kMaxFileSize) + 1);
    if (content.size() > static_cast<qsizetype>(paradox::kMaxFileSize)) {
        *error = QStringLiteral("the file grew past %1 bytes while it was read").arg(paradox::kMaxFileSize);
        return std::nullopt;
    }
    return csvRows(id, fileName, content, error);
}

// For the change log: which files an import read, by content.
QString fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

QString describe(const Refusal& r) {
    return QStringLiteral("%1, row %2%3: %4.")
        .arg(r.fileName)
        .arg(r.row)
        .arg(r.field.isEmpty() ? QString() : QStringLiteral(", field ") + r.field, r.reason);
}

bool goesOn(const Progress& progress, int step, int steps, const QString& next) {
    return !progress || progress(step, steps, next);
}

int importTables(const QString& dir, model::Store& store, bool replace, const QString& extension,
                 const ReadRows& readRows, QTextStream& out, QTextStream& err, const Progress& progress) {
    const QString nothing = QStringLiteral(" Nothing was imported.");
    // Asked first, to spare reading the files; the store asks again in its transaction.
    if (!store.actingUserMayUpdate()) {
        err << store.missingRightMessage(QStringLiteral("import records")) << nothing << Qt::endl;
        return kExitNothingDone;
    }
    const auto cancelled = [&] {
        err << QStringLiteral("Cancelled.") << nothing << Qt::endl;
        return kExitNothingDone;
    };
    if (!replace) {
        const qint64 employees = store.employeeCount();
        if (employees > 0) {
            err << QStringLiteral("The store already holds %1 employees. Give --replace to replace all its rows "
                                  "with the files' rows.")
                       .arg(employees)
                << nothing << Qt::endl;
            return kExitNothingDone;
        }
    }
    std::array<SourceRows, 3> tables;
    QStringList files;
    for (const TableId id : kTables) {
        const QString name = fileNameOf(id, extension);
        if (!goesOn(progress, static_cast<int>(id), 4, QStringLiteral("Reading %1").arg(name)))
            return cancelled();
        const QString path = findFile(dir, name);
        if (path.isEmpty()) {
            err << QStringLiteral("%1 has no file %2.").arg(QDir::toNativeSeparators(dir), name) << nothing
                << Qt::endl;
            return kExitNothingDone;
        }
        QString error;
        auto rows = readRows(id, path, name, &error);
        if (!rows) {
            err << QStringLiteral("%1: %2.").arg(QDir::toNativeSeparators(path), error) << nothing << Qt::endl;
            return kExitNothingDone;
        }
        tables[static_cast<std::size_t>(id)] = std::move(*rows);
        files << QStringLiteral("%1 sha256 %2").arg(QFileInfo(path).fileName(), fileDigest(path));
    }
    const ImportPlan plan = planImport(tables);
    if (!plan.fatal.isEmpty()) {
        err << plan.fatal << '.' << nothing << Qt::endl;
        return kExitNothingDone;
    }
    for (const Refusal& r : plan.refusals)
        err << describe(r) << Qt::endl;
    // A file none of whose rows fits is more likely the wrong file than an empty table.
    if (plan.records.empty() && !plan.refusals.empty()) {
        err << QStringLiteral("No row can be imported.") << nothing << Qt::endl;
        return kExitNothingDone;
    }
    if (!goesOn(progress, 3, 4, QStringLiteral("Storing the rows")))
        return cancelled();
    const model::WriteResult written = store.load(plan.records, replace, files.join(QStringLiteral(", ")));
    if (!written.ok()) {
        err << QStringLiteral("The store refused the import: %1").arg(written.message) << nothing << Qt::endl;
        return kExitNothingDone;
    }
    qint64 refused = 0;
    for (const TableId id : kTables) {
        const TableCounts& c = plan.counts[static_cast<std::size_t>(id)];
        out << QStringLiteral("%1: %2 rows read, %3 imported, %4 refused.")
                   .arg(fileNameOf(id, extension))
                   .arg(c.read)
                   .arg(c.read - c.refused)
                   .arg(c.refused)
            << Qt::endl;
        refused += c.refused;
    }
    return refused == 0 ? kExitDone : kExitSomeRowsRefused;
}

using MostRows = std::function<std::optional<qint64>(TableId)>;

int exportTables(const QString& dir, const model::Store& store, bool force, const QString& extension,
                 const MakeWriter& makeWriter, const MostRows& mostRows, QTextStream& out, QTextStream& err,
                 const Progress& progress) {
    const QString nothing = QStringLiteral(" Nothing was written.");
    for (const TableId id : kTables) {
        const auto most = mostRows(id);
        if (!most)
            continue;
        const qint64 rows = store.rowCount(id);
        if (rows > *most) {
            err << QStringLiteral("%1 holds %2 rows; its file holds at most %3.")
                       .arg(QLatin1String(model::table(id).name))
                       .arg(rows)
                       .arg(*most)
                << nothing << Qt::endl;
            return kExitNothingDone;
        }
    }
    QStringList names;
    for (const TableId id : kTables)
        names << fileNameOf(id, extension);
    ExportFiles files;
    QString error;
    if (!files.begin(dir, names, force, &error)) {
        err << error << Qt::endl;
        return kExitNothingDone;
    }
    std::array<qint64, 3> written{};
    for (const TableId id : kTables) {
        const auto i = static_cast<std::size_t>(id);
        // Files written so far wait in a temporary place: stopping here writes nothing.
        if (!goesOn(progress, static_cast<int>(i), 3, QStringLiteral("Writing %1").arg(names[static_cast<int>(i)]))) {
            err << QStringLiteral("Cancelled.") << nothing << Qt::endl;
            return kExitNothingDone;
        }
        const auto writer = makeWriter();
        if (!writer->open(files.writePath(static_cast<int>(i)), id, &error)) {
            err << error << '.' << nothing << Qt::endl;
            return kExitNothingDone;
        }
        bool rowRefused = false;
        const bool read = forEachStoredRow(
            store, id,
            [&](const model::Record& row) {
                rowRefused = !writer->add(row, ++written[i], &error);
                return !rowRefused;
            },
            &error);
        if (!read || rowRefused || !writer->finish(&error)) {
            err << (read ? error : QStringLiteral("The store cannot be read: %1").arg(error)) << '.' << nothing
                << Qt::endl;
            return kExitNothingDone;
        }
    }
    if (!files.commit(&error)) {
        err << error << Qt::endl;
        return kExitNothingDone;
    }
    for (const TableId id : kTables)
        out << QStringLiteral("%1: %2 rows written.")
                   .arg(QDir::toNativeSeparators(files.finalPath(static_cast<int>(id))))
                   .arg(written[static_cast<std::size_t>(id)])
            << Qt::endl;
    return kExitDone;
}

}  // namespace

int importParadox(const QString& dir, model::Store& store, bool replace, QTextStream& out, QTextStream& err) {
    return importFiles(FileFormat::Paradox, dir, store, replace, out, err, {});
}

int exportParadox(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err) {
    return exportFiles(FileFormat::Paradox, dir, store, force, out, err, {});
}

int importCsv(const QString& dir, model::Store& store, bool replace, QTextStream& out, QTextStream& err) {
    return importFiles(FileFormat::Csv, dir, store, replace, out, err, {});
}

int exportCsv(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err) {
    return exportFiles(FileFormat::Csv, dir, store, force, out, err, {});
}

int importFiles(FileFormat format, const QString& dir, model::Store& store, bool replace, QTextStream& out,
                QTextStream& err, const Progress& progress) {
    if (format == FileFormat::Paradox)
        return importTables(dir, store, replace, QStringLiteral(".DB"), readParadoxRows, out, err, progress);
    return importTables(dir, store, replace, QStringLiteral(".csv"), readCsvRows, out, err, progress);
}

int exportFiles(FileFormat format, const QString& dir, const model::Store& store, bool force, QTextStream& out,
                QTextStream& err, const Progress& progress) {
    if (format == FileFormat::Paradox)
        return exportTables(
            dir, store, force, QStringLiteral(".DB"), [] { return std::make_unique<ParadoxTableWriter>(); },
            [](TableId id) { return std::optional(ParadoxTableWriter::mostRows(id)); }, out, err, progress);
    return exportTables(
        dir, store, force, QStringLiteral(".csv"), [] { return std::make_unique<CsvTableWriter>(); },
        [](TableId) { return std::optional<qint64>(); }, out, err, progress);
}

}  // namespace salary::exchange
