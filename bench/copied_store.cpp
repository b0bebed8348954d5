#include "copied_store.h"

#include "bench_stores.h"
#include "generated_store.h"
#include "model/row_sql.h"
#include "model/sql_names.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <bit>

namespace salary::bench {
namespace {

using model::TableId;

constexpr std::array kTables{TableId::Salary, TableId::Salpers, TableId::Salhist};

// A stored value as a cell of PostgreSQL's CSV format, where an unquoted empty cell
// is NULL. Numbers in their shortest form, which the server reads back to the same double.
QString csvCell(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('"') + v.toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return v.toString();
}

// The columns each file holds: the table's fields, and for SALARY the version the
// triggers would have raised. SALHIST's ROW_ID comes from its sequence, in file order,
// as the program's INSERT ... SELECT takes it in the order of the rows.
QString copiedColumns(TableId t) {
    QStringList names;
    for (const model::FieldDef& f : model::table(t).fields)
        names << model::quoted(f.name);
    if (t == TableId::Salary)
        names << model::quoted(model::kRowVersionColumn);
    return names.join(QStringLiteral(", "));
}

class CsvFiles {
public:
    explicit CsvFiles(const QTemporaryDir& dir) {
        for (const TableId t : kTables) {
            QFile& f = files_[static_cast<std::size_t>(t)];
            f.setFileName(pathOf(dir, t));
            if (!f.open(QIODevice::WriteOnly))
                fail(QStringLiteral("cannot write %1").arg(f.fileName()));
            streams_[static_cast<std::size_t>(t)].setDevice(&f);
        }
    }

    static QString pathOf(const QTemporaryDir& dir, TableId t) {
        return dir.filePath(QLatin1String(model::table(t).name) + QStringLiteral(".csv"));
    }

    // A statement that inserts personal or history rows raises each of their employees'
    // versions by one, and the program's fill writes an employee's rows of a table in
    // one statement: one for each detail table the employee has rows in.
    void write(const std::vector<model::Record>& rows) {
        QHash<QString, unsigned> detailTables;
        for (const model::Record& r : rows)
            if (r.table != TableId::Salary)
                detailTables[r.name()] |= 1u << static_cast<unsigned>(r.table);
        std::vector<QVariant> values;
        for (const model::Record& r : rows) {
            values.clear();
            model::appendStoredValues(values, r);
            if (r.table == TableId::Salary)
                values.push_back(qint64{std::popcount(detailTables.value(r.name()))});
            QTextStream& out = streams_[static_cast<std::size_t>(r.table)];
            for (std::size_t i = 0; i < values.size(); ++i)
                out << (i == 0 ? "" : ",") << csvCell(values[i]);
            out << '\n';
        }
    }

    void close() {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            streams_[i].flush();
            if (streams_[i].status() != QTextStream::Ok || !files_[i].flush())
                fail(QStringLiteral("cannot write %1").arg(files_[i].fileName()));
            files_[i].close();
        }
    }

private:
    std::array<QFile, 3> files_;
    std::array<QTextStream, 3> streams_;
};

}  // namespace

void copyGeneratedStore(model::Store& store, const QString& location, int employees, const QDate& today) {
    if (!isPostgres(store))
        fail(QStringLiteral("the bulk copy is for PostgreSQL stores"));
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder for the CSV files"));
    {
        CsvFiles files(dir);
        GeneratedOffice office(employees, today);
        while (!office.done())
            files.write(office.nextPage(kFillPage));
        files.close();
    }
    // The program's fill inserts the employees of a page in one statement, and the
    // count's trigger raises the name order once per statement.
    const int pages = (employees + kFillPage - 1) / kFillPage;
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-d"), location, QStringLiteral("-c"), QStringLiteral("BEGIN"),
                     // No trigger fires: no change log, versions or count row by row.
                     QStringLiteral("-c"), QStringLiteral("SET LOCAL session_replication_role = replica")};
    for (const TableId t : kTables)
        args << QStringLiteral("-c")
             << QStringLiteral("\\copy %1 (%2) FROM '%3' WITH (FORMAT csv)")
                    .arg(model::quoted(model::table(t).name), copiedColumns(t), CsvFiles::pathOf(dir, t));
    args << QStringLiteral("-c")
         << QStringLiteral("UPDATE %1 SET %2 = (SELECT COUNT(*) FROM \"SALARY\"), %3 = %3 + %4")
                .arg(model::quoted(model::kCountTable), model::quoted(model::kCountColumn),
                     model::quoted(model::kNameOrderColumn))
                .arg(pages)
         << QStringLiteral("-c") << QStringLiteral("COMMIT")
         // Vacuumed and analysed now, so that no figure depends on when autovacuum comes by.
         << QStringLiteral("-c") << QStringLiteral("VACUUM (ANALYZE) \"SALARY\", \"SALPERS\", \"SALHIST\"");
    QProcess psql;
    psql.start(psqlProgram(), args);
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        fail(QStringLiteral("psql: ") + QString::fromLocal8Bit(psql.readAllStandardError()));
}

void fillUntimed(model::Store& store, const QString& location, int employees, const QDate& today) {
    if (isPostgres(store)) {
        copyGeneratedStore(store, location, employees, today);
        return;
    }
    if (const auto filled = fillGeneratedStore(store, employees, today); !filled.ok())
        fail(filled.message);
}

}  // namespace salary::bench
