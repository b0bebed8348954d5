/*
 * Copies the three tables row by row into a workbook, turning each stored value into a cell of its
 * field's type. The right to export and the target path are checked before the workbook is begun,
 * and the sheets are then filled in turn from the store. Only the final commit completes the file,
 * so each earlier failure reports to err and returns without it.
 */
#include "table_workbook.h"

#include "model/exchange/commands.h"
#include "model/exchange/store_tables.h"
#include "model/schema.h"
#include "rules/money.h"
#include "spreadsheet/workbook.h"

#include <QDir>
#include <QElapsedTimer>

namespace salary::app {
namespace {

// The field's declared type picks the kind of cell, not the type the variant happens to hold. A
// null becomes an empty cell, which keeps it apart from a zero, a false or an empty text.
spreadsheet::Cell cellOf(const model::FieldDef& f, const QVariant& v) {
    if (v.isNull())
        return {};
    switch (f.type) {
    case model::FieldType::Alpha: return v.toString();
    case model::FieldType::Date: return v.toDate();
    case model::FieldType::Logical: return v.toBool();
    case model::FieldType::Money:
    // Amounts are handed over in cents: 1234.5 goes in as 123450.
    case model::FieldType::Bcd: return spreadsheet::Amount{rules::ToCents(v.toDouble())};
    case model::FieldType::Number: return v.toDouble();
    }
    return {};
}

}  // namespace

int exportWorkbook(const QString& path, const model::Store& store, bool force, QTextStream& out, QTextStream& err,
                   const std::function<void(qint64 rows, double done)>& rows) {
    QElapsedTimer since;
    since.start();
    const QString nothing = QStringLiteral(" Nothing was written.");
    if (!exchange::mayExportRecords(store, err))
        return exchange::kExitNothingDone;
    // Checked apart from force, which therefore cannot make the export overwrite the store it
    // reads from.
    if (store.isOwnFile(path)) {
        err << QStringLiteral("%1 is the store's own file: it is not replaced.").arg(QDir::toNativeSeparators(path))
            << nothing << Qt::endl;
        return exchange::kExitNothingDone;
    }
    qint64 allRows = 0;
    constexpr model::TableId kTables[] = {model::TableId::Salary, model::TableId::Salpers, model::TableId::Salhist};
    // The total serves only the progress callback, so the tables are not counted without one.
    if (rows)
        for (const model::TableId id : kTables)
            allRows += store.rowCount(id);
    spreadsheet::Workbook book;
    QString error;
    if (!book.begin(path, force, model::FileReaders::Owner, &error)) {
        err << error << Qt::endl;
        return exchange::kExitNothingDone;
    }
    // Taken once, so the three sheets bear the same date even when the export runs past midnight.
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    QStringList told;
    qint64 written = 0;
    for (const model::TableId id : kTables) {
        const model::TableDef& t = model::table(id);
        const QString name = QLatin1String(t.name);
        QStringList headings;
        for (const model::FieldDef& f : t.fields)
            headings << QLatin1String(f.name);
        if (!book.addSheet(name, {QStringLiteral("%1.DB, exported %2").arg(name, day)}, headings,
                           &error)) {
            err << error << nothing << Qt::endl;
            return exchange::kExitNothingDone;
        }
        qint64 count = 0;
        QString refused;
        const bool read = exchange::forEachStoredRow(
            store, id,
            [&](const model::Record& r) {
                std::vector<spreadsheet::Cell> cells;
                for (std::size_t i = 0; i < t.fields.size(); ++i)
                    cells.push_back(cellOf(t.fields[i], r.values[i]));
                ++count;
                ++written;
                // The count runs on across the tables, so the share covers the whole export: row
                // 50 of 200 gives 0.25. A total of zero gives 1.0 and avoids the division.
                if (rows)
                    rows(written, allRows > 0 ? static_cast<double>(written) / static_cast<double>(allRows) : 1.0);
                return book.addRow(cells, &refused);
            },
            &error);
        // Two things can end a table early: the store's read fails and fills error, or the
        // workbook turns a row down and fills refused. The workbook's reason is told first when
        // there is one.
        if (!read || !refused.isEmpty()) {
            err << (refused.isEmpty() ? QStringLiteral("The store cannot be read: %1.").arg(error) : refused) << nothing
                << Qt::endl;
            return exchange::kExitNothingDone;
        }
        told << QStringLiteral("%1: %2 rows written").arg(name).arg(count);
    }
    if (!book.commit(&error)) {
        err << error << nothing << Qt::endl;
        return exchange::kExitNothingDone;
    }
    out << told.join(QStringLiteral("; "))
        << QStringLiteral("; into %1 in %2 s.")
               .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
               .arg(static_cast<double>(since.elapsed()) / 1000.0, 0, 'f', 1)
        << Qt::endl;
    return exchange::kExitDone;
}

}  // namespace salary::app
