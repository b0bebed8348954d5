/*
 * Moves the three tables between a folder with one file per table and the store: imports Paradox
 * or CSV files, checks such files without storing them, and exports the records. An import reads
 * each file through two helper threads, one parsing and one checking rows, while the calling
 * thread stages the checked batches in a BulkLoad; checks over the whole set follow, and a single
 * store call comes last. An export writes its files under temporary names and commits them
 * together at the end. Messages go to err and the closing summary to out, and the returned exit
 * code tells whether nothing, some or all was done.
 */
#include "commands.h"

#include "csv_source.h"
#include "csv_writer.h"
#include "model/export_files.h"
#include "import_plan.h"
#include "paradox_file.h"
#include "paradox_reader.h"
#include "paradox_source.h"
#include "read_ahead.h"
#include "refusal_log.h"
#include "spreadsheet_changes.h"
#include "store_tables.h"
#include "table_export.h"

#include "model/bulk_load.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <functional>
#include <list>
#include <limits>

namespace salary::exchange {
namespace {

using model::TableId;

// The enum values serve as indexes into arrays of three and as progress steps, and the export
// looks up its file names by them. So the order here must match the values, which must run from 0
// to 2.
constexpr std::array kTables{TableId::Salary, TableId::Salpers, TableId::Salhist};

// at, when given, is told how many of the file's bytes are read.
using BytesRead = std::function<void(qint64 bytes)>;
using ReadRows = std::function<bool(TableId, const QString& path, const EachSourceRow& each, const BytesRead& at,
                                    QString* error)>;
// What the reader noticed in the files read, told once the rows are stored.
using ReadingNotes = std::function<QStringList()>;

QString fileNameOf(TableId id, const QString& extension) { return QLatin1String(model::table(id).name) + extension; }

// The file of that name in dir, found without regard to letter case when there is no
// exact match (copies from DOS and Windows often come in lower case).
QString findFile(const QString& dir, const QString& name) {
    const QDir d(dir);
    if (QFileInfo::exists(d.filePath(name)))
        return d.filePath(name);
    // Two entries that differ only in case, such as a.db and A.db when A.DB is asked for, leave no
    // way to choose, so the result is empty and the caller reports the file as absent. Hidden
    // files count too.
    QStringList matches;
    for (const QString& entry : d.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches << entry;
    return matches.size() == 1 ? d.filePath(matches.front()) : QString();
}

// Fits the Paradox stream to the row callback that CSV reading uses as well. The layout callback
// matches the table's fields to the file's, and the row callback then reorders each row by those
// positions. False leaves the reason in *error.
bool readParadoxRows(TableId id, const QString& path, const EachSourceRow& each, const BytesRead& at,
                     QString* error) {
    std::optional<std::vector<int>> positions;
    // The rows come from a child process: how far it is, from the rows its header counts.
    const qint64 fileSize = QFileInfo(path).size();
    std::size_t records = 0, handed = 0;
    QString why;  // the fields' misfit or the taker's reason, when either stops the reading
    const std::string read = paradox::streamTableFile(
        QFile::encodeName(path).toStdString(),
        [&](const paradox::TableLayout& layout) {
            positions = matchParadoxFields(id, layout.codePage, layout.fields, &why);
            records = layout.records;
        },
        [&](const std::vector<paradox::Row>& rows) {
            // Without matched positions no row can be interpreted, so the first block ends the
            // reading; the reason is already in why.
            if (!positions)
                return false;
            for (const auto& row : rows)
                if (!each(paradoxRow(*positions, row), &why))
                    return false;
            handed += rows.size();
            // A file of 1,000,000 bytes whose header counts 200 rows is told as 250,000 bytes read
            // after 50 rows. The min keeps the figure within the file size if more rows come than
            // the header counts, and a count of 0 would divide by zero.
            if (at && records > 0)
                at(static_cast<qint64>(static_cast<double>(fileSize) * static_cast<double>(std::min(handed, records)) /
                                       static_cast<double>(records)));
            return true;
        },
        "stopped");
    // The specific reason in why goes before the stream's own message, since stopping from a
    // callback can make the stream report an error as well. The test of positions also catches a
    // misfit in a file that ended without handing over a row.
    if (!why.isEmpty() || (read.empty() && !positions)) {
        *error = why;
        return false;
    }
    if (!read.empty()) {
        *error = QString::fromStdString(read);
        return false;
    }
    return true;
}

// The CSV files of an import, with what a spreadsheet has probably changed in them.
class CsvFiles {
public:
    explicit CsvFiles(std::optional<CsvSeparator> separator) : separator_(separator) {}

    // Each call appends a fresh SpreadsheetChanges for its file, which readCsvRows fills through
    // the pointer; notes() later reports them in the order the files were read.
    bool read(TableId id, const QString& path, const EachSourceRow& each, const BytesRead& at, QString* error) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the file cannot be opened: %1").arg(file.errorString());
            return false;
        }
        changes_.emplace_back(QFileInfo(path).fileName(), SpreadsheetChanges(model::table(id)));
        if (!at)
            return readCsvRows(id, file, {separator_, &changes_.back().second}, each, error);
        // The position is told after the row has been taken. It is where the reader stands in the
        // file, which may be beyond the end of that row if it reads ahead.
        return readCsvRows(
            id, file, {separator_, &changes_.back().second},
            [&](const SourceRow& row, QString* why) {
                const bool taken = each(row, why);
                at(file.pos());
                return taken;
            },
            error);
    }

    QStringList notes() const {
        QStringList lines;
        for (const auto& [fileName, changes] : changes_)
            lines << changes.warnings(fileName);
        return lines;
    }

private:
    std::optional<CsvSeparator> separator_;
    std::list<std::pair<QString, SpreadsheetChanges>> changes_;  // a list: read() hands out addresses
};

// For the change log: which files an import read, by content.
QString fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the device piece by piece, so a large file is not held in memory whole. A
    // failure gives a word in place of the digest and does not stop the import.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

QString describe(const Refusal& r) {
    // The last arg call fills %3 and %4 in one pass, so a percent marker inside the field name is
    // not replaced by the reason. Without a field the text reads "F.csv, row 7: reason."
    return QStringLiteral("%1, row %2%3: %4.")
        .arg(r.fileName)
        .arg(r.row)
        .arg(r.field.isEmpty() ? QString() : QStringLiteral(", field ") + r.field, r.reason);
}

QString noFileMessage(const QString& dir, const QString& name) {
    return QStringLiteral("%1 has no file %2.").arg(QDir::toNativeSeparators(dir), name);
}

QString unreadFileMessage(const QString& path, const QString& error) {
    return QStringLiteral("%1: %2.").arg(QDir::toNativeSeparators(path), error);
}

// An empty progress function means that nobody can cancel, so the work goes on; otherwise its
// false result is the request to stop.
bool goesOn(const Progress& progress, int step, int steps, const QString& next) {
    return !progress || progress(step, steps, next);
}

QString secondsTaken(const QElapsedTimer& since) {
    return QString::number(static_cast<double>(since.elapsed()) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// The rows of the three files staged in the store, a block at a time, with each
// refusal written down; then the keys checked as a set, the refusals listed in file
// and row order, and the rows stored in one transaction.
int importTables(const QString& dir, model::Store& store, bool replace, const QString& extension,
                 const ReadRows& readRows, const ReadingNotes& notes, QTextStream& out, QTextStream& err,
                 const Progress& progress, const RowProgress& rowProgress) {
    QElapsedTimer since;
    since.start();
    const QString nothing = QStringLiteral(" Nothing was imported.");
    // Asked first, to spare reading the files; the store asks again in its transaction.
    if (!store.actingUserMayUpdate()) {
        err << store.missingRightMessage(QStringLiteral("import records")) << nothing << Qt::endl;
        return kExitNothingDone;
    }
    // Even a user with the right to update may meet a store that takes no changes at present; the
    // store gives the reason as text, and an empty text means it does.
    if (const QString why = store.whyNoChanges(); !why.isEmpty()) {
        err << why << nothing << Qt::endl;
        return kExitNothingDone;
    }
    const auto cancelled = [&] {
        err << QStringLiteral("Cancelled.") << nothing << Qt::endl;
        return kExitNothingDone;
    };
    // Without replace only a store with no employees is accepted, so imported rows are not mixed
    // with existing ones.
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
    QString error;
    // Reads error when it is called, not when it is defined, so the failing call must have put its
    // reason there first.
    const auto storeFailed = [&] {
        err << QStringLiteral("The store refused the import: %1").arg(error) << nothing << Qt::endl;
        return kExitNothingDone;
    };
    model::BulkLoad load(store);
    RefusalLog refusals;
    if (!refusals.open(&error)) {
        err << error << '.' << nothing << Qt::endl;
        return kExitNothingDone;
    }
    if (!load.begin(&error))
        return storeFailed();
    // counts holds the rows read and refused for each table, taken the rows still due to be
    // stored. A row refused after staging must change both, or the summary and the test for an
    // import without rows would disagree.
    std::array<TableCounts, 3> counts{};
    std::array<qint64, 3> taken{};
    QStringList files;
    // How far the reading is, by the files' bytes.
    qint64 allBytes = 0, bytesBefore = 0, rowsRead = 0;
    // A file that is absent adds nothing here; the loop below reports it when its turn comes.
    for (const TableId id : kTables)
        if (const QString path = findFile(dir, fileNameOf(id, extension)); !path.isEmpty())
            allBytes += QFileInfo(path).size();
    // With files of 600, 300 and 100 bytes, 150 bytes into the second gives (600 + 150) / 1000 =
    // 0.75. Files that are all empty give 1.0 rather than a division by zero.
    const BytesRead at = !rowProgress ? BytesRead() : [&](qint64 bytes) {
        rowProgress(rowsRead, allBytes > 0 ? static_cast<double>(bytesBefore + bytes) / static_cast<double>(allBytes) : 1.0);
    };
    for (const TableId id : kTables) {
        const auto t = static_cast<std::size_t>(id);
        const QString name = fileNameOf(id, extension);
        // Of the four steps, 0 to 2 read the files and 3 stores the rows.
        if (!goesOn(progress, static_cast<int>(id), 4, QStringLiteral("Reading %1").arg(name)))
            return cancelled();
        const QString path = findFile(dir, name);
        if (path.isEmpty()) {
            err << noFileMessage(dir, name) << nothing << Qt::endl;
            return kExitNothingDone;
        }
        if (store.isOwnFile(path)) {
            err << QStringLiteral("%1 is the store's own file, not one to import.").arg(QDir::toNativeSeparators(path))
                << nothing << Qt::endl;
            return kExitNothingDone;
        }
        // The file is parsed on a thread of its own and its rows checked on another, a
        // batch at a time, while this one stages the batch before.
        struct ReadBatch {
            // One batch on its way from the checking thread to the staging one. read includes the
            // refused rows; refusals can be longer than refused, because one row may be refused
            // for several reasons.
            explicit ReadBatch(TableId table) : rows(table) {}
            model::BulkLoad::Batch rows;
            qint64 read = 0;
            qint64 refused = 0;
            std::vector<Refusal> refusals;
        };
        using ParsedRows = std::vector<SourceRow>;
        // A parsed row holds each cell's value, text and problem: a few hundred a batch.
        constexpr std::size_t kParsedPerBatch = 256;
        const auto rowsPerBatch = static_cast<std::size_t>(load.rowsPerBatch());
        // Written by the parsing thread and read by this one while both run, hence atomic.
        std::atomic<qint64> bytesAt{0};
        // Both are set on the parsing thread, and this one looks at them only after takeEach has
        // returned. They are declared before the read-ahead object so that they outlive it.
        QString readError, digest;
        // Two batches to stage wait at most (a PostgreSQL batch holds thousands of rows),
        // a few of parsed rows.
        ReadAhead<ReadBatch> reading(2, [&](const ReadAhead<ReadBatch>::Give& give) {
            ReadAhead<ParsedRows> parsing(4, [&](const ReadAhead<ParsedRows>::Give& giveParsed) {
                ParsedRows parsed;
                // Returning false ends readRows early, which happens when the receiving side takes
                // no more. The exchange hands the full batch over and leaves an empty one to fill:
                // 600 rows go out as 256, 256 and, after readRows, the remaining 88.
                const auto keep = [&](const SourceRow& row, QString*) {
                    parsed.push_back(row);
                    return parsed.size() < kParsedPerBatch || giveParsed(std::exchange(parsed, {}));
                };
                const BytesRead bytes = at ? BytesRead([&](qint64 b) { bytesAt = b; }) : BytesRead();
                if (!readRows(id, path, keep, bytes, &readError) || (!parsed.empty() && !giveParsed(std::move(parsed))))
                    return false;
                // Reads the file a second time, on this thread, so that staging can go on
                // meanwhile. It is reached only when every parsed row was handed over.
                digest = fileDigest(path);
                return true;
            });
            // Counts from 1 in each file and includes refused rows. It is the position stored with
            // a staged row, so that refusals found later by the store can be merged by row with
            // those found here.
            qint64 rowNumber = 0;
            ReadBatch batch(id);
            const bool checked = parsing.takeEach([&](ParsedRows& parsed) {
                for (const SourceRow& row : parsed) {
                    ++batch.read;
                    std::vector<Refusal> found;
                    const model::Record record = checkRow(id, name, row, ++rowNumber, found);
                    // One refusal is enough to keep the whole row out.
                    if (found.empty()) {
                        batch.rows.add(record, rowNumber, givenNameValue(row));
                    } else {
                        ++batch.refused;
                        std::move(found.begin(), found.end(), std::back_inserter(batch.refusals));
                        // A refused row that still names somebody is passed on as left out, so
                        // that rows depending on that employee can be told apart from rows whose
                        // employee was not in the files at all.
                        if (const QString fileName = fileNameValue(row); !fileName.isEmpty())
                            batch.rows.addLeftOut(rowNumber, fileName, !record.name().isEmpty(), givenNameValue(row));
                    }
                    // The limit counts rows read, not rows that fit. With 1000 a batch, 2500 rows
                    // are given as 1000 and 1000 here and the last 500 below, where a batch that
                    // read nothing is not given.
                    if (static_cast<std::size_t>(batch.read) == rowsPerBatch && !give(std::exchange(batch, ReadBatch(id))))
                        return false;
                }
                return true;
            });
            return checked && (batch.read == 0 || give(std::move(batch)));
        });
        bool staged = true;  // false: the store failed, not the file
        bool stopped = false;
        QString why;  // the store's or the refusals' reason, when either stops the import
        // Told again every so many rows, so that a window's Cancel is seen at once.
        constexpr qint64 kRowsBetweenProgress = 1000;
        // Runs on the importing thread, once for each batch, and so may use the store, the
        // counters and the progress callbacks without a lock. False stops the reading, with
        // stopped, staged and why telling the cause.
        const auto take = [&](ReadBatch& batch) {
            const qint64 before = counts[t].read;
            counts[t].read += batch.read;
            counts[t].refused += batch.refused;
            taken[t] += batch.read - batch.refused;
            rowsRead += batch.read;
            // The parser works ahead of the staging, so this fraction can run ahead of the row
            // count told with it.
            if (at)
                at(bytesAt);
            // Whole-number division finds when a multiple of 1000 is passed: from 900 to 1100 it
            // goes from 0 to 1 and asks, from 1100 to 1900 it stays at 1 and does not. A batch
            // that passes several multiples asks once.
            if (counts[t].read / kRowsBetweenProgress > before / kRowsBetweenProgress &&
                !goesOn(progress, static_cast<int>(id), 4, QStringLiteral("Reading %1").arg(name))) {
                stopped = true;
                return false;
            }
            for (const Refusal& r : batch.refusals)
                if (!refusals.add(r, &why))
                    return false;
            return staged = load.stageBatch(batch.rows, &why);
        };
        // A cancel is tested first because it leaves no reason in why. An empty why otherwise
        // means that the reading itself failed, and its reason is in readError.
        if (!reading.takeEach(take)) {
            if (stopped)
                return cancelled();
            error = why.isEmpty() ? readError : why;
            if (!staged)
                return storeFailed();
            err << unreadFileMessage(path, error) << nothing << Qt::endl;
            return kExitNothingDone;
        }
        files << QStringLiteral("%1 sha256 %2").arg(QFileInfo(path).fileName(), digest);
        // Added only after the file is finished, because at() adds the bytes of the current file
        // to this sum.
        bytesBefore += QFileInfo(path).size();
    }
    if (!load.finishStaging(&error))
        return storeFailed();
    // A name found twice in one of these two tables ends the whole import, unlike a refusal, which
    // costs only its row. The history table is not checked for this.
    for (const TableId id : {TableId::Salary, TableId::Salpers}) {
        std::optional<model::BulkLoad::Duplicate> twice;
        if (!load.firstDuplicate(id, replace, &twice, &error))
            return storeFailed();
        if (twice) {
            err << duplicateNameMessage(fileNameOf(id, extension), twice->name, twice->first, twice->second) << '.'
                << nothing << Qt::endl;
            return kExitNothingDone;
        }
    }
    // Each table's refusals in row order: those of its values as written down, and
    // those of rows whose employee is not imported as the store finds them.
    if (!refusals.rewind(&error)) {
        err << error << '.' << nothing << Qt::endl;
        return kExitNothingDone;
    }
    // Merges two sources into one list by row: called before each refusal the store finds, it
    // first writes the logged ones from earlier rows of the same file. Logged rows 3 and 9 and an
    // orphan at row 5 come out as 3, 5, 9. This needs the store's callbacks to come in rising
    // position.
    const auto showUpTo = [&](const QString& fileName, qint64 row) {
        for (auto r = refusals.peek(); r && r->fileName == fileName && r->row < row; r = refusals.peek()) {
            err << describe(*r) << Qt::endl;
            refusals.take();
        }
    };
    qint64 toStore = 0;
    for (const TableId id : kTables) {
        const auto t = static_cast<std::size_t>(id);
        const QString name = fileNameOf(id, extension);
        // An employee's second row under another letter case or spacing is refused by
        // itself, and its details with it.
        if (id == TableId::Salary) {
            const bool alike = load.forEachSameName(
                replace,
                [&](const model::BulkLoad::SameName& s) {
                    showUpTo(name, s.position);
                    err << describe(sameNameAs(name, s.position, s.name, s.other, s.otherPosition)) << Qt::endl;
                    // The row fitted by itself and was counted as taken when staged, so it now
                    // moves from one count to the other; the number read stays.
                    ++counts[t].refused;
                    --taken[t];
                    return true;
                },
                &error);
            // Must come after the listing, which needs these rows, and before the search for
            // orphans, which then finds their details without an employee.
            if (!alike || !load.leaveOutSameNames(replace, &error))
                return storeFailed();
        }
        const bool listed = load.forEachOrphan(
            id, replace,
            [&](const model::BulkLoad::Orphan& o) {
                showUpTo(name, o.position);
                err << describe(withoutEmployee(name, o.position, o.name, o.employeeLeftOut)) << Qt::endl;
                ++counts[t].refused;
                --taken[t];
                return true;
            },
            &error);
        if (!listed)
            return storeFailed();
        // No row number reaches this bound, so the rest of this file's logged refusals are written
        // before the next table begins.
        showUpTo(name, std::numeric_limits<qint64>::max());
        toStore += taken[t];
    }
    // A file none of whose rows fits is more likely the wrong file than an empty table.
    const bool anyRefused = std::any_of(counts.begin(), counts.end(), [](const TableCounts& c) { return c.refused > 0; });
    // Files that hold no rows at all and had no refusal do not stop here: with replace they go on
    // to be stored as empty tables.
    if (toStore == 0 && anyRefused) {
        err << QStringLiteral("No row can be imported.") << nothing << Qt::endl;
        return kExitNothingDone;
    }
    // The last point at which a cancel is heeded; after it the store call runs to its end.
    if (!goesOn(progress, 3, 4, QStringLiteral("Storing the rows")))
        return cancelled();
    const model::WriteResult written = load.store(replace, files.join(QStringLiteral(", ")));
    if (!written.ok()) {
        err << QStringLiteral("The store refused the import: %1").arg(written.message) << nothing << Qt::endl;
        return kExitNothingDone;
    }
    // Refused counts rows, not messages: 120 read and 5 refused gives 115 imported, however many
    // reasons were listed for those 5.
    QStringList told;
    for (const TableId id : kTables) {
        const TableCounts& c = counts[static_cast<std::size_t>(id)];
        told << QStringLiteral("%1: %2 rows read, %3 imported, %4 refused")
                    .arg(fileNameOf(id, extension))
                    .arg(c.read)
                    .arg(c.read - c.refused)
                    .arg(c.refused);
    }
    out << told.join(QStringLiteral("; ")) << QStringLiteral("; in %1.").arg(secondsTaken(since)) << Qt::endl;
    if (notes)
        for (const QString& note : notes())
            err << note << Qt::endl;
    return anyRefused ? kExitSomeRowsRefused : kExitDone;
}

int importCsvTables(const QString& dir, model::Store& store, bool replace, std::optional<CsvSeparator> separator,
                    QTextStream& out, QTextStream& err, const Progress& progress, const RowProgress& rows) {
    // Both callbacks refer to this one object, so that notes() sees what read() gathered. It must
    // live until importTables returns.
    CsvFiles files(separator);
    return importTables(
        dir, store, replace, QStringLiteral(".csv"),
        [&files](TableId id, const QString& path, const EachSourceRow& each, const BytesRead& at, QString* error) {
            return files.read(id, path, each, at, error);
        },
        [&files] { return files.notes(); }, out, err, progress, rows);
}

// The reading and the checks of each row that importTables makes before it stages a
// row in the store.
int checkTables(const QString& dir, const QString& extension, const ReadRows& readRows, QTextStream& err) {
    const QString nothing = QStringLiteral(" Nothing was imported.");
    // Kept over all three files together: one fitting row in any of them is enough for success,
    // and files without rows pass too. Refused rows are not listed, and names are not compared
    // between rows or files, which importTables leaves to the store.
    bool anyFits = false;
    bool anyRefused = false;
    for (const TableId id : kTables) {
        const QString name = fileNameOf(id, extension);
        const QString path = findFile(dir, name);
        if (path.isEmpty()) {
            err << noFileMessage(dir, name) << nothing << Qt::endl;
            return kExitNothingDone;
        }
        qint64 rowNumber = 0;
        // Returns true even for a refused row, so that each file is read to its end and a reading
        // error late in it is still found.
        const auto take = [&](const SourceRow& row, QString*) {
            std::vector<Refusal> found;
            checkRow(id, name, row, ++rowNumber, found);
            (found.empty() ? anyFits : anyRefused) = true;
            return true;
        };
        QString error;
        if (!readRows(id, path, take, {}, &error)) {
            err << unreadFileMessage(path, error) << nothing << Qt::endl;
            return kExitNothingDone;
        }
    }
    if (!anyFits && anyRefused) {
        err << QStringLiteral("No row can be imported.") << nothing << Qt::endl;
        return kExitNothingDone;
    }
    return kExitDone;
}

}  // namespace

// The files carry the records whole, to be read back: never with values withheld.
bool mayExportRecords(const model::Store& store, QTextStream& err) {
    // Refuses the whole export rather than leaving values out, and writes the reason itself, so
    // the caller only has to return.
    if (store.actingUserReadsPersonal())
        return true;
    err << QStringLiteral("Only a user who may read personal values may export the records; %1 may not.")
               .arg(store.actingUser())
        << QStringLiteral(" Nothing was written.") << Qt::endl;
    return false;
}

int exportTables(const QString& dir, const model::Store& store, bool force, const QString& extension,
                 const MakeWriter& makeWriter, const MostRows& mostRows, QTextStream& out, QTextStream& err,
                 const Progress& progress, const RowProgress& rowProgress) {
    QElapsedTimer since;
    since.start();
    const QString nothing = QStringLiteral(" Nothing was written.");
    if (!mayExportRecords(store, err))
        return kExitNothingDone;
    // Rows are counted only when a limit or a progress display needs the number. All limits are
    // checked before the first file is begun, so a table that is too large costs no writing.
    qint64 allRows = 0;
    for (const TableId id : kTables) {
        const auto most = mostRows(id);
        if (!most && !rowProgress)
            continue;
        const qint64 rows = store.rowCount(id);
        allRows += rows;
        if (!most)
            continue;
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
    // Checked for every name before files.begin, because even a forced export must not replace the
    // file the store lives in.
    for (const QString& name : names)
        if (const QString target = QDir(dir).filePath(name); store.isOwnFile(target)) {
            err << QStringLiteral("%1 is the store's own file: it is not replaced.").arg(QDir::toNativeSeparators(target))
                << nothing << Qt::endl;
            return kExitNothingDone;
        }
    model::ExportFiles files;
    QString error;
    if (!files.begin(dir, names, force, &error)) {
        err << error << Qt::endl;
        return kExitNothingDone;
    }
    std::array<qint64, 3> written{};
    qint64 rowsWritten = 0;
    for (const TableId id : kTables) {
        const auto i = static_cast<std::size_t>(id);
        // Files written so far wait in a temporary place: stopping here writes nothing.
        if (!goesOn(progress, static_cast<int>(i), 3, QStringLiteral("Writing %1").arg(names[static_cast<int>(i)]))) {
            err << QStringLiteral("Cancelled.") << nothing << Qt::endl;
            return kExitNothingDone;
        }
        // The writers name the file they write; the user knows it by its final name.
        const auto named = [&](QString text) {
            return text.replace(files.writePath(static_cast<int>(i)),
                                QDir::toNativeSeparators(files.finalPath(static_cast<int>(i))));
        };
        // Each table gets a writer of its own, so nothing carries over from the file before.
        const auto writer = makeWriter();
        if (!writer->open(files.writePath(static_cast<int>(i)), id, &error)) {
            err << named(error) << '.' << nothing << Qt::endl;
            return kExitNothingDone;
        }
        bool rowRefused = false;
        // The writer and the store both put their reason in error. rowRefused and read keep the
        // two apart: a false read is reported as the store's failure, anything else as the
        // writer's, with the temporary path replaced. finish is called only when all rows were
        // read and accepted.
        const bool read = forEachStoredRow(
            store, id,
            [&](const model::Record& row) {
                rowRefused = !writer->add(row, ++written[i], &error);
                ++rowsWritten;
                if (rowProgress)
                    rowProgress(rowsWritten, allRows > 0 ? static_cast<double>(rowsWritten) / static_cast<double>(allRows)
                                                         : 1.0);
                return !rowRefused;
            },
            &error);
        if (!read || rowRefused || !writer->finish(&error)) {
            err << (read ? named(error) : QStringLiteral("The store cannot be read: %1").arg(error)) << '.' << nothing
                << Qt::endl;
            return kExitNothingDone;
        }
    }
    // Until this succeeds no file stands under its final name by this export, which is why the
    // returns above can say that nothing was written.
    if (!files.commit(&error)) {
        err << error << Qt::endl;
        return kExitNothingDone;
    }
    QStringList told;
    for (const TableId id : kTables)
        told << QStringLiteral("%1: %2 rows written")
                    .arg(names[static_cast<int>(id)])
                    .arg(written[static_cast<std::size_t>(id)]);
    out << told.join(QStringLiteral("; "))
        << QStringLiteral("; into %1 in %2.")
               .arg(QDir::toNativeSeparators(QFileInfo(files.finalPath(0)).absolutePath()), secondsTaken(since))
        << Qt::endl;
    return kExitDone;
}

int importParadox(const QString& dir, model::Store& store, bool replace, QTextStream& out, QTextStream& err) {
    return importFiles(FileFormat::Paradox, dir, store, replace, out, err, {});
}

int importCsv(const QString& dir, model::Store& store, bool replace, std::optional<CsvSeparator> separator,
              QTextStream& out, QTextStream& err, const RowProgress& rows) {
    return importCsvTables(dir, store, replace, separator, out, err, {}, rows);
}

int exportCsv(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err) {
    return exportCsvFiles(dir, store, force, out, err, {});
}

int importFiles(FileFormat format, const QString& dir, model::Store& store, bool replace, QTextStream& out,
                QTextStream& err, const Progress& progress, const RowProgress& rows) {
    if (format == FileFormat::Paradox)
        return importTables(dir, store, replace, QStringLiteral(".DB"), readParadoxRows, {}, out, err, progress, rows);
    // This entry takes no separator, so the CSV reader is given none; a caller that knows it uses
    // importCsv instead.
    return importCsvTables(dir, store, replace, std::nullopt, out, err, progress, rows);
}

int checkImportFiles(FileFormat format, const QString& dir, std::optional<CsvSeparator> separator, QTextStream& err) {
    if (format == FileFormat::Paradox)
        return checkTables(dir, QStringLiteral(".DB"), readParadoxRows, err);
    // What this object notes about spreadsheet changes is dropped here, since a check reports only
    // whether the files can be imported.
    CsvFiles files(separator);
    return checkTables(
        dir, QStringLiteral(".csv"),
        [&files](TableId id, const QString& path, const EachSourceRow& each, const BytesRead& at, QString* error) {
            return files.read(id, path, each, at, error);
        },
        err);
}

int exportCsvFiles(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err,
                   const Progress& progress, const RowProgress& rows) {
    // An empty limit for each table means a CSV file may hold any number of rows, so rows are
    // counted beforehand only when progress is to be shown.
    return exportTables(
        dir, store, force, QStringLiteral(".csv"), [] { return std::make_unique<CsvTableWriter>(); },
        [](TableId) { return std::optional<qint64>(); }, out, err, progress, rows);
}

}  // namespace salary::exchange
