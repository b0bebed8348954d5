// The import and export commands against real stores: round trips through Paradox
// files and CSV, and every refusal of a row or of the whole import or export.
#include "model/exchange/commands.h"
#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"
#include "model/exchange/csv_writer.h"
#include "model/exchange/paradox_file.h"
#include "model/exchange/paradox_export.h"
#include "model/exchange/paradox_reader.h"
#include "model/exchange/paradox_writer.h"
#include "model/exchange/paradox_layout.h"
#include "model/exchange/pxlib.h"
#include "model/exchange/store_tables.h"
#include "pxlib_fixture.h"
#include "support/small_disk.h"
#include "support/test_store.h"

#include <QDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace salary;
using model::Record;
using model::TableId;
using Rows = std::vector<QVariantMap>;
using Tables = std::array<Rows, 3>;
// Lets a test data column hold the rows of the three files at once.
Q_DECLARE_METATYPE(Tables)

namespace {

// The order matches the numeric values of the ids: writeCsvTables uses an id as index into Tables,
// so t[0] is SALARY, t[1] SALPERS and t[2] SALHIST throughout the tests.
constexpr std::array kTables{TableId::Salary, TableId::Salpers, TableId::Salhist};
namespace L = exchange::paradox::layout;

// Fills up with x to exactly size characters; "Clerk" padded to 46 is followed by 41 of them. The
// start must not be longer than size.
QString padded(const QString& start, int size) { return start + QString(size - start.size(), u'x'); }

// The longest text each field holds, with a character from the upper half of code
// page 437 in it.
QString longest(TableId table, const char* field, const QString& start = QStringLiteral("\u00BD")) {
    // The size comes from the table definition, so the values keep filling their fields when a
    // definition changes.
    return padded(start, model::field(model::table(table), QLatin1String(field)).size);
}

// Collects a table's rows in the order the store hands them out, so that comparing two results
// checks order as well as values.
std::vector<Record> rowsOf(const model::Store& store, TableId table) {
    std::vector<Record> rows;
    QString error;
    const bool read = exchange::forEachStoredRow(
        store, table,
        [&](const Record& r) {
            rows.push_back(r);
            // Row ids belong to one store and may differ in another that holds the same data, so
            // they are cleared before records are compared.
            rows.back().rowId = 0;
            return true;
        },
        &error);
    // Ends the test program, since a store that cannot be read must not pass for an empty table.
    if (!read)
        qFatal("cannot read the store: %s", qPrintable(error));
    return rows;
}

// What a command leaves behind for a test to check: its exit code and the text of both of its
// streams.
struct Run {
    int code;
    QString out;
    QString err;
};

// Calls an import or export command with its two streams writing into the strings of the result.
// StoreRef is deduced, so exports can take a const store and imports one they change. The flag
// means --replace for an import and --force for an export.
template <typename Command, typename StoreRef>
Run run(Command command, const QString& dir, StoreRef& store, bool flag) {
    Run r{};
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = command(dir, store, flag, out, err);
    return r;
}

// import-csv with each file's separator found from its header row.
int importCsvFound(const QString& dir, model::Store& store, bool replace, QTextStream& out, QTextStream& err) {
    // importCsv takes a separator on top of the usual arguments; leaving it out here gives the
    // function the shape that run() calls.
    return exchange::importCsv(dir, store, replace, std::nullopt, out, err);
}

// A CSV file of the table: a header of its field names, then the rows, each given
// as values by field name; "cells" in a row replaces the whole record.
void writeCsv(const QString& path, TableId id, const Rows& rows, const QStringList& header = {}) {
    // Values that are no strings are formatted by the program's own csvText, while strings go in
    // as they stand. That lets a test put "12/31/2020" in a date field or "many" in a number
    // field.
    const model::TableDef& def = model::table(id);
    QStringList names = header;
    // Without a header of its own the file gets the table's fields in their defined order.
    if (names.isEmpty())
        for (const auto& f : def.fields)
            names << QLatin1String(f.name);
    QString text = exchange::csvRecord(names);
    for (const QVariantMap& row : rows) {
        // The given text is appended raw, without quoting, so it has to bring its own line end.
        if (row.contains(QStringLiteral("cells"))) {
            text += row.value(QStringLiteral("cells")).toString();
            continue;
        }
        QStringList cells;
        for (const QString& name : names) {
            // A header may name a field the table lacks, such as FAX; there is no index then and
            // the value is written as plain text.
            const auto i = model::fieldIndex(def, name);
            const QVariant v = row.value(name);
            cells << (i && v.typeId() != QMetaType::QString ? exchange::csvText(def.fields[*i], v) : v.toString());
        }
        text += exchange::csvRecord(cells);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // The file is flushed and closed when f goes out of scope, so an import that follows finds the
    // complete text.
    f.write(text.toUtf8());
}

// Writes one file for each table, named after it. A table without rows still gets a file with its
// header row, and files already there are written over.
void writeCsvTables(const QString& dir, const Tables& tables) {
    for (const TableId id : kTables)
        writeCsv(QDir(dir).filePath(QLatin1String(model::table(id).name) + QStringLiteral(".csv")), id,
                 tables[static_cast<std::size_t>(id)]);
}

// Builds a row from its NAME and other values by field name; a NAME among the values would be
// replaced.
QVariantMap employee(const QString& name, QVariantMap values = {}) {
    values.insert(QStringLiteral("NAME"), name);
    return values;
}

// Two employees with personal rows and history: the import that every refusal
// case starts from.
Tables validTables() {
    // Messages count rows from 1 without the header, so t[0][0] is "SALARY.csv, row 1". With two
    // employees, a case can spoil one and the other still goes in, which keeps a refused row apart
    // from a refused import.
    return {Rows{employee("Adams, Ann", {{"POSITION", "Clerk"}}), employee("Baker, Bo")},
            Rows{employee("Adams, Ann", {{"SSN", "123-45-6789"}}), employee("Baker, Bo")},
            Rows{employee("Adams, Ann", {{"Date_History", QDate(2020, 10, 1)}}),
                 employee("Baker, Bo", {{"Date_History", QDate(2021, 1, 4)}})}};
}

// Translates the program's table definition into what pxlib should find in an exported file. It
// serves both as the expected result and as the starting point for files written with deliberately
// different fields. The length of a text is its size in characters, since code page 437 takes one
// byte for each.
std::vector<testing::PxField> pxFieldsOf(TableId id) {
    std::vector<testing::PxField> fields;
    for (const auto& f : model::table(id).fields) {
        switch (f.type) {
        case model::FieldType::Alpha: fields.push_back({f.name, pxfAlpha, f.size}); break;
        case model::FieldType::Date: fields.push_back({f.name, pxfDate, 4}); break;
        case model::FieldType::Logical: fields.push_back({f.name, pxfLogical, 1}); break;
        case model::FieldType::Number: fields.push_back({f.name, pxfNumber, 8}); break;
        case model::FieldType::Money: fields.push_back({f.name, pxfCurrency, 8}); break;
        // Numbers of this type alone carry a count of decimals; the other types keep the default
        // of 0.
        case model::FieldType::Bcd: fields.push_back({f.name, pxfBCD, 17, model::kBcdDecimals}); break;
        }
    }
    return fields;
}

}  // namespace

// Each test works on stores and folders of its own. The export tests mostly start from fill(),
// which puts difficult values in a store, and the import tests from validTables(), which one
// change at a time makes faulty. Both go through run(), so what is checked is what a user would
// see: the exit code, the messages, and the rows or files left afterwards. Checks on what is left
// matter as much as the messages, because a refused command must not have changed anything.
class ExchangeCommandsTest : public QObject {
    Q_OBJECT

    // Every type, blanks, the largest sizes and code page 437 characters; history
    // entered out of date order, one without a date.
    void fill(testing::TestStore& s) {
        // This text is the NAME in all three tables, so it has to be one and the same value for
        // the details to find their employee. Its comma also makes the CSV writer quote the cell.
        const QString first = longest(TableId::Salary, "NAME", QStringLiteral("\u00C9lo\u00EFse \u00BD, "));
        s.addEmployee(first,
                      {{"PAY_GRADE", longest(TableId::Salary, "PAY_GRADE")},
                       {"PAY_STEP", "12"},
                       {"DATE_this_grade", QDate(2020, 1, 31)},
                       {"DATE_this_step", QDate(1, 1, 1)},
                       {"DATE_NEXT_step", QDate(9999, 12, 31)},
                       {"CAREER_LADDER", true},
                       {"Date_next_grade", QDate(1999, 12, 31)},
                       {"POSITION", longest(TableId::Salary, "POSITION", QStringLiteral("Caf\u00E9 \"chef\", "))},
                       {"Net_Pay1", 3.5},
                       {"Net_Pay2", -0.1},
                       {"TotalPay", 123456789.01},
                       {"Start_Date", QDate(2024, 2, 29)},
                       {"TotalNet", 0.0},
                       {"WorkYear", 12.0},
                       {"WorkMonth", 11.0},
                       {"WorkDay", 30.0},
                       {"Category", longest(TableId::Salary, "Category", QStringLiteral("PFTS"))},
                       {"Exempt", longest(TableId::Salary, "Exempt", QStringLiteral("Non-exempt"))},
                       {"WorkYearCalc", 0.46}});
        // False and blank must stay apart: this row has a logical that is false while most of its
        // other fields are blank, as the first row has a TotalNet of 0 that must not turn blank.
        s.addEmployee(QStringLiteral("Blank, Bea"), {{"CAREER_LADDER", false}, {"WorkYearCalc", -12345678.9}});
        // A tab within a text is accepted and has to survive, unlike the NUL and the carriage
        // return that refusesRows tries. This employee has no personal row and no history.
        s.addEmployee(QStringLiteral("Cole\tTab"));
        s.addPersonal(first, {{"SSN", longest(TableId::Salpers, "SSN", QStringLiteral("123-45-"))},
                              {"DOB", QDate(1960, 2, 29)},
                              {"SERVICE_COMP_DATE", QDate(1985, 6, 1)},
                              {"EOD", QDate(1985, 6, 3)},
                              {"DOS", QDate(2025, 9, 30)},
                              {"REASON", longest(TableId::Salpers, "REASON")},
                              {"ADDRESS1", longest(TableId::Salpers, "ADDRESS1", QStringLiteral("1 Stra\u00DFe"))},
                              {"ADDRESS2", longest(TableId::Salpers, "ADDRESS2")},
                              {"CITY", longest(TableId::Salpers, "CITY")},
                              {"STATE", "NY"},
                              {"ZIP", longest(TableId::Salpers, "ZIP", QStringLiteral("10001-"))},
                              {"PHONE", longest(TableId::Salpers, "PHONE", QStringLiteral("(212) "))}});
        s.addPersonal(QStringLiteral("Blank, Bea"), {});
        // The entry of 2021 goes in before that of 2019, so a reader that relied on the order of
        // entry would not match one that sorts by date.
        s.addHistory(first, QDate(2021, 1, 4),
                     {{"Salary_History", 65000.0},
                      {"PerHr", 31.15},
                      {"PerDay", 249.2},
                      {"PerWeek", 1246.0},
                      {"PerPeriod", 2492.0},
                      {"PD#", longest(TableId::Salhist, "PD#")},
                      {"Award_Amount", -500.25},
                      {"Remarks", longest(TableId::Salhist, "Remarks", QStringLiteral("\u00B1 \u00B0"))},
                      {"Total_Paid", model::kLargestComputedAmount},
                      {"Fund_Code", "A"},
                      {"Program_Code", longest(TableId::Salhist, "Program_Code")},
                      {"Org_Code", longest(TableId::Salhist, "Org_Code")}});
        s.addHistory(first, QDate(2019, 10, 1), {{"Salary_History", 60000.0}});
        // Built by hand so that Date_History stays blank; addHistory takes a date.
        auto undated = Record::blank(TableId::Salhist);
        undated.setValue("NAME", first);
        s.insert(undated);
    }

    // Exports a filled store, imports the files into an empty one and compares the two table by
    // table. Neither command gets its flag, as the folder and the second store start out empty.
    void roundTrip(const std::function<int(const QString&, const model::Store&, bool, QTextStream&, QTextStream&)>& out,
                   const std::function<int(const QString&, model::Store&, bool, QTextStream&, QTextStream&)>& in) {
        testing::TestStore from;
        fill(from);
        QTemporaryDir dir;
        const Run exported = run(out, dir.path(), *from.store, false);
        QVERIFY2(exported.code == exchange::kExitDone, qPrintable(exported.err));
        testing::TestStore to;
        const Run imported = run(in, dir.path(), *to.store, false);
        QVERIFY2(imported.code == exchange::kExitDone, qPrintable(imported.err));
        // Fits SALARY and SALHIST, for which fill() makes three rows each; SALPERS has two.
        QVERIFY(imported.out.contains(QStringLiteral("3 rows read, 3 imported, 0 refused")));
        for (const TableId id : kTables) {
            const auto expected = rowsOf(*from.store, id);
            // Two empty tables would compare equal and prove nothing.
            QVERIFY(!expected.empty());
            QCOMPARE(rowsOf(*to.store, id), expected);
        }
    }

    // Writes the tables as CSV files and imports them. The folder is gone when this returns, so a
    // test works with the returned texts and the store alone.
    Run importTables(const Tables& tables, testing::TestStore& s, bool replace = false) {
        QTemporaryDir dir;
        writeCsvTables(dir.path(), tables);
        return run(importCsvFound, dir.path(), *s.store, replace);
    }

private slots:
    void paradoxRoundTripKeepsEveryValue() { roundTrip(exchange::exportParadox, exchange::importParadox); }
    void csvRoundTripKeepsEveryValue() { roundTrip(exchange::exportCsv, importCsvFound); }

    // Text a spreadsheet would run as a formula is written with a leading ' and read
    // back without it; numbers stay as they are.
    void csvTextNeverRunsAsAFormula() {
        testing::TestStore from;
        // One value for each kind of start: =, -, +, @ and, in the history, a tab. A text that
        // already starts with ' gets a second one, or reading back would take away the quote that
        // belongs to it.
        from.addEmployee("=1+1", {{"PAY_GRADE", "-2"},
                                  {"POSITION", "+cmd|' /C calc'!A0"},
                                  {"Category", "@SUM(A1:A9)"},
                                  {"Exempt", "'quoted"},
                                  {"Net_Pay2", -0.1}});
        // Org_Code is filled to its full size, so the added ' makes the cell one character longer
        // than the field holds. The import has to take the ' off before it checks the length.
        from.addHistory("=1+1", QDate(2021, 1, 4),
                        {{"Remarks", "\tindented"}, {"Org_Code", longest(TableId::Salhist, "Org_Code", "=")}});
        QTemporaryDir dir;
        QCOMPARE(run(exchange::exportCsv, dir.path(), *from.store, false).code, exchange::kExitDone);
        QFile salary(dir.filePath("SALARY.csv"));
        QVERIFY(salary.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(salary.readAll());
        // The -2 of PAY_GRADE is text and gets the ', while the -0.1 of Net_Pay2 is a number and
        // does not. The first cell is looked for with the line break before it, which ends the
        // header row.
        for (const char* cell : {"\r\n'=1+1,'-2,", ",,'+cmd|' /C calc'!A0,", ",-0.1,", ",'@SUM(A1:A9),''quoted,"})
            QVERIFY2(text.contains(QLatin1String(cell)), qPrintable(QString(text).replace("\r\n", "~")));
        testing::TestStore to;
        const Run imported = run(importCsvFound, dir.path(), *to.store, false);
        QVERIFY2(imported.code == exchange::kExitDone, qPrintable(imported.err));
        for (const TableId id : kTables)
            QCOMPARE(rowsOf(*to.store, id), rowsOf(*from.store, id));
    }

    // A write that fails says why in the system's words: a full disk, or a file that
    // cannot be synced to disk (a pipe, standing in for a disk that fills up late).
    void failedWriteTellsTheSystemsReason_data() {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<int>("error");
        // Linux refuses writes to /dev/full with ENOSPC, as a disk without free space would.
        QTest::newRow("disk full") << false << ENOSPC;
        // A pipe takes the data, but syncing it fails with EINVAL, so here the failure comes after
        // the writing itself has worked.
        QTest::newRow("sync refused") << true << EINVAL;
    }
    void failedWriteTellsTheSystemsReason() {
        QFETCH(bool, pipe);
        QFETCH(int, error);
        QTemporaryDir dir;
        QString path = QStringLiteral("/dev/full");
        int reader = -1;
        if (pipe) {
            path = dir.filePath("SALARY.csv");
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // The reading end is opened first and without blocking: opening a pipe for writing
            // waits until there is a reader, and this one thread would wait forever.
            reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        }
        exchange::CsvTableWriter writer;
        QString why;
        // Buffering may delay a failure past add() to finish(), so it may come from any of the
        // three calls. The chain stops at the first that fails, and why keeps its reason.
        const bool written = writer.open(path, TableId::Salary, &why) &&
                             writer.add(Record::blank(TableId::Salary), 1, &why) && writer.finish(&why);
        // Closed before the checks, because a failed QVERIFY leaves the function at once.
        if (reader >= 0)
            ::close(reader);
        QVERIFY(!written);
        QVERIFY2(why.endsWith(QString::fromLocal8Bit(std::strerror(error))), qPrintable(why));
    }

    // The reader takes as much as the table's header describes: a history table
    // longer than a fixed cap of 32 MB, as an office of 100,000 exports, reads back.
    // One full block is written, then copied into a chain of blocks past 32 MB.
    void readsBackAHistoryTableOfALargeOffice() {
        QTemporaryDir dir;
        const QString path = dir.filePath("SALHIST.DB");
        exchange::ParadoxTableWriter writer;
        QString error;
        QVERIFY2(writer.open(path, TableId::Salhist, &error), qPrintable(error));
        Record r = Record::blank(TableId::Salhist);
        r.setValue("NAME", QStringLiteral("EMPLOYEE"));
        r.setValue("Date_History", QDate(2020, 10, 1));
        r.setValue("PerDay", 249.2);
        // Reads a little-endian 16-bit number. The casts to unsigned char keep a byte of 0x80 or
        // more from turning negative where char is signed.
        const auto u16 = [](const QByteArray& b, qsizetype at) {
            return static_cast<int>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
        };
        QFile probe(path);
        qint64 written = 0;
        std::size_t perBlock = 0;
        // There is no condition here because the number of records in a block is known only after
        // the first has been added; the break at the end stops once the block is exactly full.
        for (;; ++written) {
            QVERIFY2(writer.add(r, written + 1, &error), qPrintable(error));
            if (written == 0) {  // the header is written with the first record
                QVERIFY(probe.open(QIODevice::ReadOnly));
                const QByteArray head = probe.read(L::kCommonHeaderEnd);
                probe.close();
                // The header gives the block size in units of 1024 bytes. What remains after the
                // block's own header, divided by the record size and rounded down, is the number
                // of records that fit.
                const std::size_t blockSize = static_cast<std::size_t>(head[L::kBlockKilobytes]) * 1024;
                perBlock = (blockSize - L::kBlockHeaderSize) / static_cast<std::size_t>(u16(head, L::kRecordSize));
            }
            if (written + 1 == static_cast<qint64>(perBlock))
                break;
        }
        QVERIFY2(writer.finish(&error), qPrintable(error));
        QVERIFY(probe.open(QIODevice::ReadOnly));
        QByteArray file = probe.readAll();
        probe.close();
        const int headerSize = u16(file, L::kHeaderSize);
        const int blockSize = static_cast<int>(file[L::kBlockKilobytes]) * 1024;
        // With a second block the file would not be a header and one full block, and the copies
        // below would be made from the wrong bytes.
        QCOMPARE(u16(file, L::kFileBlocks), 1);
        const QByteArray block = file.mid(headerSize, blockSize);
        // Rounds down and adds one, which puts the data past 33 MB for any block size. Blocks of
        // 4096 bytes, for instance, would give 8448 + 1 = 8449. Even blocks of 1024 bytes would
        // need 33793, which still fits the 16-bit block numbers.
        const int blocks = 33 * 1024 * 1024 / blockSize + 1;
        file.truncate(headerSize);
        const auto put16 = [](QByteArray& b, qsizetype at, int v) {
            b[at] = static_cast<char>(v & 0xFF);
            b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
        };
        // Blocks count from 1, and 0 stands for no block. So the first copy gets 0 as the block
        // before it, the last gets 0 as the next, and those between point to both neighbours.
        for (int n = 1; n <= blocks; ++n) {
            QByteArray copy = block;
            put16(copy, L::kBlockNext, n == blocks ? 0 : n + 1);
            put16(copy, 2, n - 1);  // the block before
            file += copy;
        }
        // Each copy is a full block, so the count in the header has to be the product; otherwise
        // header and chain would disagree.
        const auto records = static_cast<quint32>(perBlock) * static_cast<quint32>(blocks);
        // The record count takes four bytes, lowest first, where the block numbers take two.
        for (int i = 0; i < 4; ++i)
            file[static_cast<qsizetype>(L::kRecordCount) + i] = static_cast<char>(records >> (8 * i) & 0xFF);
        put16(file, L::kFileBlocks, blocks);
        put16(file, L::kFirstBlock, 1);
        QVERIFY(probe.open(QIODevice::WriteOnly | QIODevice::Truncate));
        probe.write(file);
        probe.close();
        // Makes sure that the file really is longer than the cap the test is about, whatever the
        // layout of blocks and records.
        QVERIFY(QFileInfo(path).size() > 32 * 1024 * 1024);

        const auto read = exchange::paradox::readTableFile(QFile::encodeName(path).toStdString());
        QVERIFY2(read.table, read.error.c_str());
        QCOMPARE(read.table->rows.size(), std::size_t(records));
    }

    // Rows over several data blocks, the last one part full: pxlib and our reader find
    // every row in order, and the blocks a file may have bound the rows it holds.
    void writesTablesOfManyBlocks() {
        QTemporaryDir dir;
        const QString path = dir.filePath("SALHIST.DB");
        exchange::ParadoxTableWriter writer;
        QString error;
        QVERIFY2(writer.open(path, TableId::Salhist, &error), qPrintable(error));
        // Enough for more than two blocks with the last one part full; the check on kRows below
        // fails if a change of layout makes this number unsuitable.
        constexpr int kRows = 250;
        for (int i = 0; i < kRows; ++i) {
            Record r = Record::blank(TableId::Salhist);
            r.setValue("NAME", QStringLiteral("EMPLOYEE %1").arg(i));
            // Name and amount both depend on i, so a row lost, doubled or moved shows by its
            // content and not just in the count.
            r.setValue("PerDay", 100.0 + i);
            QVERIFY2(writer.add(r, i + 1, &error), qPrintable(error));
        }
        QVERIFY2(writer.finish(&error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(L::kCommonHeaderEnd);
        const int recordSize = static_cast<unsigned char>(head[L::kRecordSize]) |
                               static_cast<unsigned char>(head[L::kRecordSize + 1]) << 8;
        // The same sum as the writer has to make: block size less the block header, divided by the
        // record size and rounded down.
        const int perBlock = (static_cast<int>(head[L::kBlockKilobytes]) * 1024 - int(L::kBlockHeaderSize)) / recordSize;
        QVERIFY(kRows > 2 * perBlock && kRows % perBlock != 0);
        // Blocks are numbered in 16 bits, so a file has at most 0xFFFF = 65535 of them, each with
        // perBlock rows.
        QCOMPARE(exchange::ParadoxTableWriter::mostRows(TableId::Salhist), qint64(0xFFFF) * perBlock);

        const auto view = testing::readWithPxlib(path);
        QCOMPARE(view.rows.size(), std::size_t(kRows));
        // The fixture gives texts as the hex digits of their bytes, so the expected name is turned
        // into hex too. The names count from 0, which makes row 250 "EMPLOYEE 249".
        QCOMPARE(view.rows.back()[0], QString::fromLatin1(QByteArray("EMPLOYEE 249").toHex()));
        const auto read = exchange::paradox::readTableFile(QFile::encodeName(path).toStdString());
        QVERIFY2(read.table, read.error.c_str());
        QCOMPARE(read.table->rows.size(), std::size_t(kRows));
        // Looks at both sides of the border between the first two blocks, where an error of one in
        // the capacity would show, and at the two ends of the table.
        for (int i : {0, perBlock - 1, perBlock, kRows - 1})
            QCOMPARE(std::get<std::string>(read.table->rows[std::size_t(i)][0]), "EMPLOYEE " + std::to_string(i));
    }

    // pxlib, reading the export on its own, finds the fields, types and bytes the
    // tools around the tables expect.
    void pxlibReadsTheExport() {
        testing::TestStore s;
        fill(s);
        QTemporaryDir dir;
        QCOMPARE(run(exchange::exportParadox, dir.path(), *s.store, false).code, exchange::kExitDone);
        for (const TableId id : kTables) {
            const auto view = testing::readWithPxlib(dir.filePath(QLatin1String(model::table(id).name) + ".DB"));
            const auto expected = pxFieldsOf(id);
            // Checked before the loop, which indexes both lists by the same number.
            QCOMPARE(view.fields.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                QCOMPARE(view.names[static_cast<qsizetype>(i)], QLatin1String(expected[i].name));
                QCOMPARE(view.fields[i].type, expected[i].type);
                QCOMPARE(view.fields[i].length, expected[i].length);
                QCOMPARE(view.fields[i].decimals, expected[i].decimals);
            }
            // Blank values count as rows' content, not as missing rows, so the counts must agree
            // for each table.
            QCOMPARE(view.rows.size(), rowsOf(*s.store, id).size());
        }
        // In NAME order: "Blank, Bea", "Cole\tTab", "Éloïse ½, …".
        const auto salary = testing::readWithPxlib(dir.filePath("SALARY.DB"));
        // Columns count from 0 in the order of the table's fields: 6 is CAREER_LADDER, 3 is
        // DATE_this_grade and 19 is WorkYearCalc.
        QCOMPARE(salary.rows[0][6], QStringLiteral("false"));
        // Entered as -12345678.9; the BCD field keeps two decimals, so it comes back with a final
        // 0.
        QCOMPARE(salary.rows[0][19], QStringLiteral("-12345678.90"));
        QCOMPARE(salary.rows[1][3], QString());  // blank date
        QVERIFY(salary.rows[2][0].startsWith(QStringLiteral("906c6f8b736520ab2c20")));  // in code page 437
        QCOMPARE(salary.rows[2][6], QStringLiteral("true"));
        QCOMPARE(salary.rows[2][19], QStringLiteral("0.46"));
    }

    void refusesRows_data() {
        QTest::addColumn<Tables>("tables");
        QTest::addColumn<QString>("message");
        // Refusing a SALARY row takes the employee out of the store, while refusing a personal or
        // history row leaves the employee in. This column tells the two apart.
        QTest::addColumn<QStringList>("imported");  // employees left in the store
        Tables t = validTables();
        // One character more than the 45 that POSITION holds.
        t[0][0].insert("POSITION", padded(QStringLiteral("Clerk"), 46));
        QTest::newRow("text longer than its field")
            << t << "SALARY.csv, row 1, field POSITION: POSITION holds at most 45 characters; the value has 46 "
                    "(value \"Clerkxxx"
            << QStringList{"Baker, Bo"};
        t = validTables();
        // QStringLiteral takes its length from the literal, so the NUL stays inside; a plain C
        // string would end after "Cl". The message has to show the character as \x00.
        t[0][0].insert("POSITION", QStringLiteral("Cl\0erk"));
        QTest::newRow("NUL in a text")
            << t << "SALARY.csv, row 1, field POSITION: POSITION holds a control character (code 0), which text does "
                    "not take (value \"Cl\\x00erk\")."
            << QStringList{"Baker, Bo"};
        t = validTables();
        // The message ends right after "take." because values of SALPERS are not shown, unlike the
        // POSITION in the case before.
        t[1][1].insert("ADDRESS1", "12 Elm\r\nStreet");
        QTest::newRow("line break in a personal text")
            << t << "SALPERS.csv, row 2, field ADDRESS1: ADDRESS1 holds a control character (code 13), which text "
                    "does not take.\n"
            << QStringList{"Adams, Ann", "Baker, Bo"};
        t = validTables();
        // A NAME of nothing but spaces counts as blank.
        t[0][0].insert("NAME", " ");
        QTest::newRow("blank NAME") << t << "SALARY.csv, row 1, field NAME: the NAME is blank."
                                    << QStringList{"Baker, Bo"};
        t = validTables();
        t[0][1].insert("DATE_this_grade", "12/31/2020");
        QTest::newRow("date in another form")
            << t << "SALARY.csv, row 2, field DATE_this_grade: the value is no date of the form YYYY-MM-DD "
                    "(value \"12/31/2020\")."
            << QStringList{"Adams, Ann"};
        t = validTables();
        t[0][1].insert("CAREER_LADDER", "yes");
        QTest::newRow("logical neither true nor false")
            << t << "field CAREER_LADDER: the value is neither true nor false (value \"yes\")."
            << QStringList{"Adams, Ann"};
        t = validTables();
        // The third row of SALPERS names an employee that SALARY does not have.
        t[1].push_back(employee("Ghost, Gus"));
        QTest::newRow("personal row without employee")
            << t << "SALPERS.csv, row 3, field NAME: no employee of this NAME is in SALARY (value \"Ghost, Gus\")."
            << QStringList{"Adams, Ann", "Baker, Bo"};
        t = validTables();
        // The bad WorkYear refuses the SALARY row, and the history row, correct in itself, goes
        // with it. Its message points back to the SALARY row as the cause.
        t[0][0].insert("WorkYear", "many");
        QTest::newRow("history of a refused employee")
            << t << "SALHIST.csv, row 1, field NAME: the employee's own row, row 1 of SALARY, is refused."
            << QStringList{"Baker, Bo"};
        t = validTables();
        // 1e17 reads as a number and fails on its size alone. The expected text stops before the
        // limits, so it does not depend on them.
        t[2][0].insert("PerDay", "1e17");
        QTest::newRow("amount out of range")
            << t << "SALHIST.csv, row 1, field PerDay: PerDay takes amounts from " << QStringList{"Adams, Ann", "Baker, Bo"};
        t = validTables();
        // Conversion to floating point may accept "-inf", so it has to be refused as no amount at
        // all.
        t[2][1].insert("Award_Amount", "-inf");
        QTest::newRow("infinite amount")
            << t << "SALHIST.csv, row 2, field Award_Amount: Award_Amount expects an amount of money (value \"-inf\")."
            << QStringList{"Adams, Ann", "Baker, Bo"};
        t = validTables();
        t[0][0].insert("Net_Pay1", "250");
        QTest::newRow("percentage out of range")
            << t << "SALARY.csv, row 1, field Net_Pay1: Net_Pay1 takes values from " << QStringList{"Baker, Bo"};
        t = validTables();
        // The NAME is not quoted, so its comma separates too: the line has the cells "Short", "
        // Sam" and "GS".
        t[0].push_back({{"cells", "Short, Sam,GS\r\n"}});
        QTest::newRow("wrong number of cells")
            << t << "SALARY.csv, row 3: it has 3 cells where the header row has 20."
            << QStringList{"Adams, Ann", "Baker, Bo"};
    }
    void refusesRows() {
        QFETCH(Tables, tables);
        QFETCH(QString, message);
        QFETCH(QStringList, imported);
        testing::TestStore s;
        const Run r = importTables(tables, s);
        // This code needs at least one imported row; when none can go in, the code is
        // kExitNothingDone.
        QCOMPARE(r.code, exchange::kExitSomeRowsRefused);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(s.store->employeeNames(0, 10), imported);
    }

    // Refusals found while reading (values) and after it (rows without their
    // employee) come out together in row order, and the rows between go in.
    void listsRefusalsInRowOrder() {
        Tables t = validTables();
        // Rows 1 and 4 fail on a value, rows 2 and 5 for want of their employee, and row 3 is
        // good. The two kinds alternate, so a list of one kind after the other would come out in
        // the wrong order.
        t[2] = Rows{employee("Adams, Ann", {{"PerDay", "lots"}}), employee("Ghost, Gus"),
                    employee("Baker, Bo"), employee("Adams, Ann", {{"Date_History", "soon"}}), employee("Nobody")};
        testing::TestStore s;
        const Run r = importTables(t, s);
        QCOMPARE(r.code, exchange::kExitSomeRowsRefused);
        QStringList rows;
        // Each refusal is one line; the part before its first colon names file, row and field.
        for (const QString& line : r.err.split(u'\n', Qt::SkipEmptyParts))
            rows << line.section(u':', 0, 0);
        QCOMPARE(rows, (QStringList{"SALHIST.csv, row 1, field PerDay", "SALHIST.csv, row 2, field NAME",
                                    "SALHIST.csv, row 4, field Date_History", "SALHIST.csv, row 5, field NAME"}));
        QVERIFY(r.out.contains("SALHIST.csv: 5 rows read, 1 imported, 4 refused;"));
        QCOMPARE(s.store->historyOf("Baker, Bo").size(), std::size_t(1));
        // Both of her rows were refused, and neither may have left a partly filled entry.
        QVERIFY(s.store->historyOf("Adams, Ann").empty());
    }

    // A second row of an employee's NAME in other letters is refused by itself, with
    // the details that name it; spaces around a NAME are dropped in all three files,
    // so that details still find their employee.
    void nameInOtherLettersIsRefusedAsTheSameName() {
        Tables t = validTables();
        // Row 1 is the one that counts. Rows 3 and 4 differ from it in letter case and row 5 in
        // the spaces after it, and each is refused alone. An exact repetition would stop the whole
        // import instead, as refusesTheWholeImport shows.
        t[0] = Rows{employee("ALDEN, MARGO", {{"POSITION", "Clerk"}}), employee(" Baker, Bo "),
                    employee("alden, margo", {{"POSITION", "Typist"}}), employee("Alden, Margo"),
                    employee("ALDEN, MARGO  ")};
        // Details follow the letters of their NAME: "ALDEN, MARGO " belongs to row 1 once its
        // space is dropped, while "alden, margo" belongs to row 3 and is refused with it, not
        // added to the employee of row 1.
        t[1] = Rows{employee("ALDEN, MARGO ", {{"SSN", "123-45-6789"}}), employee("alden, margo")};
        t[2] = Rows{employee("  Baker, Bo", {{"Date_History", QDate(2021, 1, 4)}}),
                    employee("alden, margo", {{"Date_History", QDate(2021, 2, 1)}})};
        testing::TestStore s;
        const Run r = importTables(t, s, true);
        QCOMPARE(r.code, exchange::kExitSomeRowsRefused);
        // Compares the complete list, so an extra message or another order of the three files
        // fails as well.
        QCOMPARE(r.err.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{"SALARY.csv, row 3, field NAME: it is the NAME \"ALDEN, MARGO\" of row 1 but for letter "
                              "case or spaces around it, and so the same name (value \"alden, margo\").",
                              "SALARY.csv, row 4, field NAME: it is the NAME \"ALDEN, MARGO\" of row 1 but for letter "
                              "case or spaces around it, and so the same name (value \"Alden, Margo\").",
                              "SALARY.csv, row 5, field NAME: it is the NAME \"ALDEN, MARGO\" of row 1 but for letter "
                              "case or spaces around it, and so the same name (value \"ALDEN, MARGO  \").",
                              "SALPERS.csv, row 2, field NAME: the employee's own row, row 3 of SALARY, is refused.",
                              "SALHIST.csv, row 2, field NAME: the employee's own row, row 3 of SALARY, is refused."}));
        QVERIFY(r.out.contains("SALARY.csv: 5 rows read, 2 imported, 3 refused;"));
        QCOMPARE(s.store->employeeNames(0, 10), (QStringList{"ALDEN, MARGO", "Baker, Bo"}));
        // The position comes from row 1; "Typist" would mean that row 3 had written over it.
        QCOMPARE(s.store->employeeNamed("ALDEN, MARGO")->value("POSITION"), QVariant("Clerk"));
        QCOMPARE(s.store->personalOf("ALDEN, MARGO")->value("SSN"), QVariant("123-45-6789"));
        QCOMPARE(s.store->historyOf("Baker, Bo").size(), std::size_t(1));
    }

    // The file is read a block at a time: a character whose bytes lie on both sides
    // of a block's end, and a record that spans two blocks, read as written.
    void readsCharactersAcrossBlocks() {
        // 1 MB, the amount the import reads at a time. A different block size there would leave
        // this test passing without a character being split.
        constexpr qsizetype kBlock = qsizetype{1} << 20;
        const model::TableDef& def = model::table(TableId::Salary);
        QStringList names;
        for (const auto& f : def.fields)
            names << QLatin1String(f.name);
        const auto position = *model::fieldIndex(def, QStringLiteral("POSITION"));
        const QString euros(45, QChar(0x20AC));  // three bytes each in UTF-8
        // Makes one row with a NAME and a POSITION of 45 three-byte characters, 135 bytes in a
        // row, which gives the block's end a good chance to fall among them. The prefix makes the
        // records longer and so moves that end.
        const auto record = [&](int i, const QString& prefix) {
            QStringList cells(names.size());
            cells[0] = prefix + QStringLiteral("Employee %1").arg(i, 6, 10, QLatin1Char('0'));
            cells[position] = euros;
            return exchange::csvRecord(cells).toUtf8();
        };
        // Shifted by one byte at a time until the block's end falls inside a character.
        for (int shift = 0;; ++shift) {
            QByteArray text = exchange::csvRecord(names).toUtf8();
            int rows = 0;
            qsizetype euroStart = -1;
            // Goes on for 1000 bytes past the block, so that whole records follow the one that
            // spans the border.
            while (text.size() < kBlock + 1000) {
                const QByteArray r = record(rows, QString(shift, u'x'));
                const qsizetype start = text.size() + r.indexOf("\xE2\x82\xAC");
                // Holds for the first record that reaches past the block's end, and euroStart is
                // then no longer negative, so later records leave it alone.
                if (euroStart < 0 && text.size() + r.size() > kBlock)
                    euroStart = start;
                text += r;
                ++rows;
            }
            // The distance from the first euro sign to the block's end must not be a multiple of
            // 3, or the end falls between two characters. A distance of 100 is 33 characters and
            // one byte, so the 34th is split after its first byte. A record whose euro signs start
            // past the end is no use either.
            if (euroStart > kBlock || (kBlock - euroStart) % 3 == 0)
                continue;
            QTemporaryDir dir;
            // Gives the other two tables files with just a header row; the SALARY.csv written here
            // is replaced next.
            writeCsvTables(dir.path(), {});
            QFile f(dir.filePath("SALARY.csv"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
            f.close();
            testing::TestStore s;
            const Run r = run(importCsvFound, dir.path(), *s.store, false);
            QVERIFY2(r.code == exchange::kExitDone, qPrintable(r.err));
            QCOMPARE(s.store->employeeCount(), qint64(rows));
            for (qint64 i : {qint64(0), qint64(rows / 2), qint64(rows - 1)})
                QCOMPARE(s.store->employeeAt(i)->value("POSITION").toString(), euros);
            // One fitting shift is enough; the loop goes on only while none has been found.
            return;
        }
    }

    // A personal value is never shown, however it fails.
    void neverShowsPersonalValues() {
        Tables t = validTables();
        // Twelve characters where SSN holds eleven. The message may give both numbers but not the
        // value.
        t[1][0].insert("SSN", "123-45-67890");
        t[1][1].insert("DOB", "29.02.1960");
        testing::TestStore s;
        const Run r = importTables(t, s);
        QCOMPARE(r.code, exchange::kExitSomeRowsRefused);
        QVERIFY(r.err.contains("SALPERS.csv, row 1, field SSN: SSN holds at most 11 characters; the value has 12."));
        QVERIFY(r.err.contains("SALPERS.csv, row 2, field DOB: the value is no date of the form YYYY-MM-DD."));
        QVERIFY(!r.err.contains("123-45") && !r.err.contains("29.02"));

        testing::TestStore withEuro;
        withEuro.addEmployee("Adams, Ann");
        // The store takes the euro sign, and the export is where it fails. For POSITION the
        // message names such a character, for SSN it must not.
        withEuro.addPersonal("Adams, Ann", {{"SSN", QStringLiteral("123-45-678\u20AC")}});
        QTemporaryDir dir;
        const Run e = run(exchange::exportParadox, dir.path(), *withEuro.store, false);
        QCOMPARE(e.code, exchange::kExitNothingDone);
        QVERIFY2(e.err.contains("SALPERS row 1 (NAME \"Adams, Ann\"), field SSN: a character of the value has no "
                                "place in code page 437"),
                 qPrintable(e.err));
        QVERIFY(!e.err.contains("123-45") && !e.err.contains(QStringLiteral("\u20AC")));
    }

    // A SALPERS.csv whose first row is no header: its values stand where the field
    // names should, and still no message shows them.
    void badHeaderShowsNoValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Thirteen values, one for each field of SALPERS. Read as a header they match no field
        // name, and the message gives their places: five listed and 8 more.
        const QString adams = "\"Adams, Ann\",123-45-6789,,,,,,12 Elm Street,,Springfield,IL,62701,(217) 555-0142";
        const QString baker = "\"Baker, Bo\",987-65-4321,,,,,,,,,,,";
        QTest::newRow("no header row")
            << adams + "\r\n" + baker + "\r\n"
            << "the file's fields 1, 2, 3, 4, 5 and 8 more (counted from 1) name no field of SALPERS; "
               "the field NAME is missing";
        QTest::newRow("lines ending in CR alone")
            << "NAME,SSN,DOB,SERVICE_COMP_DATE,EOD,DOS,REASON,ADDRESS1,ADDRESS2,CITY,STATE,ZIP,PHONE\r" + adams + "\r"
            << "line 1: a line ends with a carriage return alone; lines must end with CRLF or LF";
    }
    void badHeaderShowsNoValue() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeCsvTables(dir.path(), validTables());
        // Replaces a valid file and leaves the other two as they are, so the refusal can come from
        // this one alone.
        QFile personal(dir.filePath("SALPERS.csv"));
        QVERIFY(personal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        personal.write(text.toUtf8());
        personal.close();
        testing::TestStore s;
        const Run r = run(importCsvFound, dir.path(), *s.store, false);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Parts of the values, so that a message quoting just a piece of one is caught too.
        for (const char* value : {"123-45", "987-65", "Elm", "Springfield", "62701", "555"})
            QVERIFY2(!r.err.contains(QLatin1String(value)), qPrintable(r.err));
    }

    void refusesTheWholeImport_data() {
        QTest::addColumn<Tables>("tables");
        QTest::addColumn<QString>("message");
        Tables t = validTables();
        // The same NAME letter for letter leaves open which row is meant, also for the details, so
        // nothing is imported.
        t[0].push_back(employee("Adams, Ann"));
        QTest::newRow("NAME twice in SALARY")
            << t << "SALARY.csv: the NAME \"Adams, Ann\" is in row 1 and in row 3; each employee may have one row only";
        t = validTables();
        t[1].push_back(employee("Baker, Bo"));
        QTest::newRow("NAME twice in SALPERS") << t << "SALPERS.csv: the NAME \"Baker, Bo\" is in row 2 and in row 3";
        t = validTables();
        // The spaces are dropped before names are stored, but here both rows have the same ones.
        // That makes it an exact repetition, and the whole import stops.
        t[0] = Rows{employee(" Adams, Ann"), employee("Baker, Bo"), employee(" Adams, Ann")};
        QTest::newRow("the same spaces around a NAME twice in SALARY")
            << t << "SALARY.csv: the NAME \" Adams, Ann\" is in row 1 and in row 3";
        t = validTables();
        // Blank names refuse the rows one by one, and with no row left the import must not go on
        // to replace the store with nothing.
        for (QVariantMap& row : t[0])
            row.insert("NAME", "");
        QTest::newRow("no row can be imported") << t << "No row can be imported. Nothing was imported.";
    }
    void refusesTheWholeImport() {
        QFETCH(Tables, tables);
        QFETCH(QString, message);
        testing::TestStore s;
        // Present before an import that is told to replace: if the store were emptied before the
        // files are found good, this employee would be missing afterwards.
        s.addEmployee("Kept, Kay");
        const Run r = importTables(tables, s, true);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(s.store->employeeNames(0, 10), QStringList{"Kept, Kay"});
    }

    void refusesFilesWhoseFieldsAreNotTheTables_data() {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("message");
        QStringList names;
        for (const auto& f : model::table(TableId::Salpers).fields)
            names << QLatin1String(f.name);
        QTest::newRow("a field missing") << names.mid(0, names.size() - 1) << "the field PHONE is missing";
        // SALPERS has 13 fields, so FAX is number 14. The message gives its place and not its
        // name, since a file without a header would have a value there.
        QTest::newRow("a field more") << names + QStringList{"FAX"}
                                      << "the file's field 14 (counted from 1) names no field of SALPERS";
        // Field names match in any letter case, so "ssn" repeats SSN.
        QTest::newRow("a field twice") << names + QStringList{"ssn"} << "it has the field SSN twice";
        QStringList shuffled = names;
        // Swaps SSN and PHONE, so cells have to be assigned by header name and not by place. The
        // empty message marks the one case that must succeed.
        shuffled.swapItemsAt(1, 12);
        QTest::newRow("fields in another order, any case") << QStringList(shuffled.replaceInStrings("ZIP", "zip"))
                                                           << QString();
    }
    void refusesFilesWhoseFieldsAreNotTheTables() {
        QFETCH(QStringList, header);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeCsvTables(dir.path(), validTables());
        writeCsv(dir.filePath("SALPERS.csv"), TableId::Salpers, validTables()[1], header);
        testing::TestStore s;
        const Run r = run(importCsvFound, dir.path(), *s.store, false);
        if (message.isEmpty()) {
            QVERIFY2(r.code == exchange::kExitDone, qPrintable(r.err));
            QCOMPARE(s.store->personalOf("Adams, Ann")->value("SSN"), QVariant("123-45-6789"));
            return;
        }
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(dir.filePath("SALPERS.csv")) + ": " + message),
                 qPrintable(r.err));
        QCOMPARE(s.store->employeeCount(), 0);
    }

    void refusesToAddToAFilledStore() {
        testing::TestStore s;
        s.addEmployee("Kept, Kay");
        const Run r = importTables(validTables(), s);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY(r.err.contains("The store already holds 1 employees. Give --replace"));
        QCOMPARE(s.store->employeeNames(0, 10), QStringList{"Kept, Kay"});
        // The same files go in once replacing is allowed, and the earlier employee is gone.
        QCOMPARE(importTables(validTables(), s, true).code, exchange::kExitDone);
        QCOMPARE(s.store->employeeNames(0, 10), (QStringList{"Adams, Ann", "Baker, Bo"}));
    }

    // Paradox files that cannot be taken: damaged, of other types or another code page.
    void refusesParadoxFiles_data() {
        QTest::addColumn<QString>("file");
        // Selects what the test does to an exported file; the numbers are those of its switch.
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("block chain in a loop") << "SALHIST.DB" << 0 << "the chain of data blocks returns to block 1";
        QTest::newRow("cut short") << "SALPERS.DB" << 1 << "lies past the end of the file";
        QTest::newRow("NAME of another type")
            << "SALARY.DB" << 2 << "the field NAME is of type N, where SALARY holds text of at most 24 characters (A24)";
        QTest::newRow("BCD with more decimals")
            << "SALARY.DB" << 3 << "the field WorkYearCalc is of type #4, where SALARY holds a number with two";
        // The fields are as they should be and the file differs in its code page alone.
        QTest::newRow("another code page") << "SALPERS.DB" << 4 << "its text is in code page 1252";
        QTest::newRow("missing") << "SALHIST.DB" << 5 << "has no file SALHIST.DB";
    }
    void refusesParadoxFiles() {
        QFETCH(QString, file);
        QFETCH(int, damage);
        QFETCH(QString, message);
        testing::TestStore from;
        fill(from);
        QTemporaryDir dir;
        QCOMPARE(run(exchange::exportParadox, dir.path(), *from.store, false).code, exchange::kExitDone);
        const QString path = dir.filePath(file);
        // Drops ".DB" to get the table's name.
        const TableId id = *model::tableByName(file.chopped(3));
        auto fields = pxFieldsOf(id);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The data blocks follow the header directly, so the header size, stored low byte first,
        // is also the place of block 1.
        const auto block1 = static_cast<unsigned char>(bytes[L::kHeaderSize]) |
                            static_cast<unsigned char>(bytes[L::kHeaderSize + 1]) << 8;
        f.close();
        switch (damage) {
        // Makes block 1 name itself as the next block; a reader that just followed the chain would
        // never end.
        case 0: bytes[block1 + L::kBlockNext] = 1, bytes[block1 + L::kBlockNext + 1] = 0; break;
        // The last block now lacks one byte of the length that the header promises.
        case 1: bytes.chop(1); break;
        // NAME is the first field of SALARY and WorkYearCalc the last, so replacing the first or
        // last entry of the list changes just that field.
        case 2: fields[0] = {"NAME", pxfNumber, 8}; break;
        case 3: fields.back() = {"WorkYearCalc", pxfBCD, 17, 4}; break;
        case 5: QVERIFY(QFile::remove(path)); break;
        }
        // Three ways to damage the file. Cases 2, 3 and 4 write a new, sound table without rows
        // through pxlib, cases 0 and 1 write the changed bytes back, and case 5 has already
        // removed the file.
        if (damage == 2 || damage == 3 || damage == 4)
            testing::writePxlibTable(path, fields, {}, damage == 4 ? 1252 : 437);
        else if (damage < 2) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
        }
        testing::TestStore to;
        // The import may replace this employee, so finding her afterwards shows that the files
        // were judged before the store was touched.
        to.addEmployee("Kept, Kay");
        const Run r = run(exchange::importParadox, dir.path(), *to.store, true);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(message) && r.err.contains(file) && r.err.contains("Nothing was imported."),
                 qPrintable(r.err));
        QCOMPARE(to.store->employeeNames(0, 10), QStringList{"Kept, Kay"});
    }

    void findsFilesInAnyLetterCase() {
        testing::TestStore from;
        fill(from);
        QTemporaryDir dir;
        QCOMPARE(run(exchange::exportParadox, dir.path(), *from.store, false).code, exchange::kExitDone);
        // Just one file is renamed, so one folder holds names in both forms.
        QVERIFY(QFile::rename(dir.filePath("SALPERS.DB"), dir.filePath("salpers.db")));
        testing::TestStore to;
        QCOMPARE(run(exchange::importParadox, dir.path(), *to.store, false).code, exchange::kExitDone);
        QCOMPARE(rowsOf(*to.store, TableId::Salpers), rowsOf(*from.store, TableId::Salpers));
    }

    void exportReplacesFilesOnlyWhenForced() {
        testing::TestStore s;
        fill(s);
        QTemporaryDir dir;
        // SALHIST comes last of the three, so an export that checked each file as it got there
        // would already have written the other two.
        QFile old(dir.filePath("SALHIST.csv"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep me");
        old.close();
        const Run refused = run(exchange::exportCsv, dir.path(), *s.store, false);
        QCOMPARE(refused.code, exchange::kExitNothingDone);
        QVERIFY2(refused.err.contains("already holds SALHIST.csv; nothing was written. Give --force"),
                 qPrintable(refused.err));
        // Hidden files are listed as well, which would show a temporary file left behind under a
        // name that starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SALHIST.csv"});
        const Run forced = run(exchange::exportCsv, dir.path(), *s.store, true);
        QCOMPARE(forced.code, exchange::kExitDone);
        QVERIFY(forced.out.contains("SALHIST.csv: 3 rows written;"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"SALARY.csv", "SALHIST.csv", "SALPERS.csv"}));
    }

    // An export that does not fit on the disk leaves no file, whole, cut short or
    // temporary, and says why in the system's words.
    void exportThatDoesNotFitLeavesNoFile_data() {
        QTest::addColumn<bool>("paradox");
        QTest::newRow("CSV") << false;
        QTest::newRow("Paradox") << true;
    }
    void exportThatDoesNotFitLeavesNoFile() {
        QFETCH(bool, paradox);
        testing::SmallDisk disk;
        if (!disk.available())
            QSKIP(qPrintable(disk.why()));
        testing::TestStore s;
        // A hundred rows, which together have to be more than the small disk holds.
        for (int i = 0; i < 100; ++i)
            s.addEmployee(QStringLiteral("EMPLOYEE %1").arg(i), {{"POSITION", QStringLiteral("Clerk of the records")}});
        const Run r = run(paradox ? exchange::exportParadox : exchange::exportCsv, disk.path(), *s.store, false);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(r.err));
        // SALARY is written first, so it is the file the message starts with.
        QVERIFY2(r.err.startsWith(QDir(disk.path()).filePath(paradox ? "SALARY.DB" : "SALARY.csv")), qPrintable(r.err));
        QCOMPARE(disk.leftOver(), QStringList());
    }

    // A store named like a table file, in the folder imported from or exported to:
    // neither read as a table (which would drop SQLite's locks on it) nor replaced.
    void leavesTheStoresOwnFileAlone_data() {
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("paradox");
        QTest::newRow("import Paradox, any letter case") << "salary.db" << true << true;
        QTest::newRow("import CSV") << "SALARY.csv" << true << false;
        QTest::newRow("export Paradox, forced") << "SALARY.DB" << false << true;
        // The two files before it could be written without harm, so this case shows that the names
        // are checked before the first one is.
        QTest::newRow("export CSV, forced, the last file") << "SALHIST.csv" << false << false;
    }
    void leavesTheStoresOwnFileAlone() {
        QFETCH(QString, storeName);
        QFETCH(bool, import);
        QFETCH(bool, paradox);
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        QString error;
        // Opened by path instead of through TestStore, because the store's own file name is what
        // matters here.
        auto store = model::Store::open(path, &error);
        QVERIFY2(store, qPrintable(error));
        QVERIFY(store->apply({{model::RowChange::Kind::Insert, {}, [] {
                                   auto r = model::Record::blank(TableId::Salary);
                                   r.setValue("NAME", "ADAMS");
                                   return r;
                               }()}})
                    .ok());
        // Taken while the store is open and has been written to, so any file SQLite keeps beside
        // the database is in the list and does not count as a change.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // The flag is set both ways, which rules out the other reasons for refusal: a store that
        // already holds rows, or a file that is already there.
        const Run r = import ? run(paradox ? exchange::importParadox : importCsvFound, dir.path(), *store, true)
                             : run(paradox ? exchange::exportParadox : exchange::exportCsv, dir.path(), *store, true);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(path) + " is the store's own file"), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(store->employeeCount(), 1);
        // Closes the store before it is opened again, so the last check reads the file itself and
        // shows that it is still a store with its one employee.
        store.reset();
        store = model::Store::open(path, &error);
        QVERIFY2(store && store->employeeCount() == 1, qPrintable(error));
    }

    // A character code page 437 cannot hold stops the export before any file is written.
    void exportRefusesTextOutsideTheCodePage() {
        testing::TestStore s;
        fill(s);
        // Added last but exported in NAME order, after "Blank, Bea" and "Cole\tTab" and before the
        // name that starts with an accented letter; hence row 3 in the message.
        s.addEmployee("Euro, Eve", {{"POSITION", QStringLiteral("Pays in \u20AC")}});
        QTemporaryDir dir;
        const Run r = run(exchange::exportParadox, dir.path(), *s.store, false);
        QCOMPARE(r.code, exchange::kExitNothingDone);
        QVERIFY2(r.err.contains(QStringLiteral("SALARY row 3 (NAME \"Euro, Eve\"), field POSITION: the character "
                                               "\"\u20AC\" (U+20ac) has no place in code page 437")),
                 qPrintable(r.err));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Spreadsheets in many locales save CSV with semicolons or tabs between fields.
    void readsTheSeparatorOfEachHeaderRow_data() {
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma") << ",";
        QTest::newRow("semicolon") << ";";
        QTest::newRow("tab") << "\t";
    }
    void readsTheSeparatorOfEachHeaderRow() {
        QFETCH(QString, separator);
        QTemporaryDir dir;
        writeCsvTables(dir.path(), validTables());
        for (const TableId id : kTables) {
            QFile f(dir.filePath(QLatin1String(model::table(id).name) + QStringLiteral(".csv")));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QString error;
            const auto records = exchange::parseCsv(QString::fromUtf8(f.readAll()), &error);
            QVERIFY2(records, qPrintable(error));
            QString text;
            for (const QStringList& record : *records) {
                // Every cell is quoted, so the comma in "Adams, Ann" stays part of the NAME
                // whichever separator is used, and no comma outside quotes misleads the search for
                // it.
                QStringList cells;
                for (const QString& cell : record)
                    cells << '"' + cell + '"';
                text += cells.join(separator) + QStringLiteral("\r\n");
            }
            QVERIFY(f.resize(0));
            f.write(text.toUtf8());
        }
        testing::TestStore s;
        const Run r = run(importCsvFound, dir.path(), *s.store, false);
        QVERIFY2(r.code == exchange::kExitDone, qPrintable(r.err));
        QCOMPARE(s.store->employeeCount(), qint64(2));
        QCOMPARE(s.store->employeeAt(0)->value("POSITION").toString(), QStringLiteral("Clerk"));

        // Named otherwise, the header row does not fit, and the message says how it was read.
        const auto comma = exchange::csvSeparatorNamed(QStringLiteral("comma"));
        testing::TestStore named;
        Run refused{};
        // Streams made by hand, since run() has no place for the separator argument.
        QTextStream out(&refused.out), err(&refused.err);
        refused.code = exchange::importCsv(dir.path(), *named.store, false, comma, out, err);
        // Files with commas fit the separator named and are imported; the other two kinds must be
        // refused, even though finding the separator worked for the same files just before.
        if (separator == QStringLiteral(",")) {
            QCOMPARE(refused.code, exchange::kExitDone);
        } else {
            QCOMPARE(refused.code, exchange::kExitNothingDone);
            QVERIFY2(refused.err.contains("(the header row read with a comma between fields)"), qPrintable(refused.err));
        }
    }

    // Codes, grades and ZIPs that lost their leading zeros in a spreadsheet, and long
    // numbers it wrote in exponent form, are stored as given with a warning per field.
    void warnsOfValuesASpreadsheetChanged() {
        Tables t = validTables();
        t[0].clear();
        // "5" and "7" are one character long where "12", "10" and "07" have two, which gives the 2
        // values of the message. The PAY_STEP is "03" in each row and gives no cause for a
        // warning.
        for (const auto& [name, grade] : std::vector<std::pair<QString, QString>>{
                 {"Adams, Ann", "5"}, {"Baker, Bo", "7"}, {"Cole, Cy", "12"}, {"Dunn, Di", "10"}, {"Eng, Ed", "07"}})
            t[0].push_back(employee(name, {{"PAY_GRADE", grade}, {"PAY_STEP", "03"}}));
        // "2134" has four digits and the other two ZIPs five.
        t[1] = {employee("Adams, Ann", {{"ZIP", "2134"}}), employee("Baker, Bo", {{"ZIP", "62701"}}),
                employee("Cole, Cy", {{"ZIP", "62702"}})};
        t[2] = {employee("Adams, Ann", {{"Date_History", QDate(2020, 10, 1)}, {"PD#", "1.2E+07"}})};
        testing::TestStore s;
        const Run r = importTables(t, s);
        // Warnings go to the error stream but leave the exit code at success.
        QVERIFY2(r.code == exchange::kExitDone, qPrintable(r.err));
        QVERIFY2(r.err.contains("SALARY.csv, field PAY_GRADE: 2 values shorter than the field's others, as if a "
                                "spreadsheet had dropped leading zeros; stored as given."),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("SALPERS.csv, field ZIP: 1 value shorter than the field's others"), qPrintable(r.err));
        QVERIFY2(r.err.contains("SALHIST.csv, field PD#: 1 value in exponent form"), qPrintable(r.err));
        // A ZIP is a personal value, so its warning gives a count and never the digits.
        QVERIFY2(!r.err.contains("PAY_STEP") && !r.err.contains("2134"), qPrintable(r.err));
        QCOMPARE(s.store->employeeAt(0)->value("PAY_GRADE").toString(), QStringLiteral("5"));
    }
};

// Runs without a display, as no window is needed. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ExchangeCommandsTest)
#include "test_exchange_commands.moc"
