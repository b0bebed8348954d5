#include "bulk_load.h"

#include "engines.h"
#include "change_log.h"
#include "record_check.h"
#include "row_sql.h"
#include "engine.h"
#include "engines.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store.h"
#include "write_results.h"

#include <QSqlQuery>
#include <QStringList>

namespace salary::model {
namespace {

constexpr std::array kTables{TableId::Salary, TableId::Salpers, TableId::Salhist};

// A row's state in staging.
constexpr int kLeftOutNameUnfit = 0;  // left out; its NAME counts for duplicates only
constexpr int kLeftOut = 1;           // left out, with a NAME that fits its field
constexpr int kToStore = 2;

constexpr int kStagingColumnsBeforeFields = 3;  // POS, STATE, AS_GIVEN

std::size_t index(TableId t) { return static_cast<std::size_t>(t); }

QString bareStageName(TableId t) { return QStringLiteral("salary_stage_") + QLatin1String(table(t).name); }

QString unqualifiedStageName(TableId t) { return quoted(bareStageName(t)); }

// Always named in the session's own schema, so that no table of the store is ever
// taken for a staging table.
QString stageIn(const Engine& engine, TableId t) {
    return engine.temporarySchema() + QLatin1Char('.') + unqualifiedStageName(t);
}

QString createIndexSql(const Engine& engine, TableId t, const QString& columns, const QString& suffix = {}) {
    const QString index = quoted(QStringLiteral("salary_stage_%1_NAME%2").arg(QLatin1String(table(t).name), suffix));
    return engine.temporaryIndexSql(index, unqualifiedStageName(t), columns);
}

const QString& nameColumn() {
    static const QString name = quoted("NAME");
    return name;
}

QString fieldColumns(TableId t) {
    QStringList names;
    for (const FieldDef& f : table(t).fields)
        names << quoted(f.name);
    return names.join(QStringLiteral(", "));
}

// The type of each staging column, in their order. The NAME column takes any text,
// so that a left-out row's NAME too long for its field still counts for duplicates;
// the other columns are those of the table.
QStringList stageTypes(const Engine& engine, TableId t) {
    QStringList types{QStringLiteral("BIGINT"), QStringLiteral("SMALLINT"), QStringLiteral("TEXT")};
    for (const FieldDef& f : table(t).fields)
        types << (f.name == std::string_view("NAME") ? QStringLiteral("TEXT") : engine.columnType(f));
    return types;
}

QString createStageSql(const Engine& engine, TableId t, const QStringList& types) {
    QStringList columns{QStringLiteral("\"STAGE_POS\" ") + engine.stagingPositionType(),
                        QStringLiteral("\"STAGE_STATE\" SMALLINT NOT NULL"),
                        // The NAME as the file gave it, where spaces around it were dropped.
                        QStringLiteral("\"STAGE_AS_GIVEN\" TEXT") + engine.nameCollation()};
    for (std::size_t i = 0; i < table(t).fields.size(); ++i) {
        const FieldDef& f = table(t).fields[i];
        const QString& type = types[kStagingColumnsBeforeFields + static_cast<qsizetype>(i)];
        columns << quoted(f.name) + QLatin1Char(' ') +
                       (f.name == std::string_view("NAME") ? type + engine.nameCollation() : type);
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(stageIn(engine, t), columns.join(QStringLiteral(", ")));
}

// Blank where the NAME stands as given, so that only rows that had spaces around it
// carry a second copy.
QVariant asGiven(const QString& name, const QString& givenName) {
    return givenName.isNull() || givenName == name ? QVariant() : QVariant(givenName);
}

// A row's NAME as the file gave it.
QString givenNameSql(const QString& row) {
    return QStringLiteral("COALESCE(%1.\"STAGE_AS_GIVEN\", %1.%2)").arg(row, nameColumn());
}

}  // namespace

BulkLoad::BulkLoad(Store& store)
    : store_(store), db_(store.database()), engine_(store.engine()) {
    for (const TableId t : kTables)
        types_[index(t)] = stageTypes(engine_, t);
}

QString BulkLoad::stageName(TableId t) const { return stageIn(engine_, t); }

BulkLoad::~BulkLoad() {
    QSqlQuery q(db_);
    if (staging_)
        q.exec(QStringLiteral("ROLLBACK"));
    for (int t = 0; t < created_; ++t)
        q.exec(QStringLiteral("DROP TABLE %1").arg(stageName(kTables[static_cast<std::size_t>(t)])));
}

bool BulkLoad::begin(QString* error) {
    // Tables of a load that ended before its end (the process killed) went with its
    // connection; any other load drops its own.
    QSqlQuery q(db_);
    for (const TableId t : kTables) {
        if (!run(q, createStageSql(engine_, t, types_[index(t)]), {}, error))
            return false;
        ++created_;
    }
    // Temporary tables only: on SQLite this takes no lock on the store's file.
    staging_ = run(q, QStringLiteral("BEGIN"), {}, error);
    return staging_;
}

void BulkLoad::Batch::add(const Record& row, qint64 position, const QString& givenName) {
    values_.push_back(position);
    values_.push_back(kToStore);
    values_.push_back(asGiven(row.name(), givenName));
    appendStoredValues(values_, row);
    ++rows_;
}

void BulkLoad::Batch::addLeftOut(qint64 position, const QString& name, bool nameFits, const QString& givenName) {
    // No engine keeps a NUL in text; such a row is refused for it anyway.
    if (name.contains(QChar(0)) || givenName.contains(QChar(0)))
        return;
    values_.push_back(position);
    values_.push_back(nameFits ? kLeftOut : kLeftOutNameUnfit);
    values_.push_back(asGiven(name, givenName));
    values_.push_back(name);
    values_.resize(values_.size() + table(table_).fields.size() - 1);
    ++rows_;
}

int BulkLoad::rowsPerBatch() const { return engine_.importRowsPerBatch(); }

bool BulkLoad::stageBatch(const Batch& batch, QString* error) {
    return batch.rows_ == 0 ||
           engine_.stageImportRows(db_, stageName(batch.table_), types_[index(batch.table_)], batch.values_, error);
}

bool BulkLoad::add(const Record& row, qint64 position, QString* error, const QString& givenName) {
    pending_[index(row.table)].add(row, position, givenName);
    return pending_[index(row.table)].rows() < rowsPerBatch() || flush(row.table, error);
}

bool BulkLoad::flush(TableId t, QString* error) {
    Batch& batch = pending_[index(t)];
    if (!stageBatch(batch, error))
        return false;
    batch = Batch(t);
    return true;
}

bool BulkLoad::finishStaging(QString* error) {
    QSqlQuery q(db_);
    for (const TableId t : kTables) {
        if (!flush(t, error))
            return false;
        // History rows are looked up by no one; the employees' and personal rows by NAME.
        const QString key = nameColumn() + QStringLiteral(", \"STAGE_STATE\", \"STAGE_POS\"");
        if (t != TableId::Salhist && !run(q, createIndexSql(engine_, t, key), {}, error))
            return false;
        // Employees are looked up by their NAME folded too: names that differ only in
        // letter case are one name.
        const QString folded = engine_.foldedNameSql(nameColumn()) + QStringLiteral(", \"STAGE_STATE\", \"STAGE_POS\"");
        if (t == TableId::Salary && !run(q, createIndexSql(engine_, t, folded, QStringLiteral("_folded")), {}, error))
            return false;
        if (!engine_.analyzeTemporaryTable(db_, stageName(t), error))
            return false;
    }
    if (!run(q, QStringLiteral("COMMIT"), {}, error))
        return false;
    staging_ = false;
    return true;
}

bool BulkLoad::firstDuplicate(TableId t, bool replace, std::optional<Duplicate>* found, QString* error) {
    const QString stage = stageName(t);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    found->reset();
    const auto take = [&](const QString& sql) {
        if (!run(q, sql, {}, error))
            return false;
        if (q.next() && (!*found || q.value(2).toLongLong() < (*found)->second))
            *found = Duplicate{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong()};
        q.finish();
        return true;
    };
    // Employees whose NAMEs differ in the spaces around them are the same name in other
    // spellings, each left out by itself (forEachSameName); the very same NAME twice
    // leaves no telling which row to keep.
    const auto key = [&](const QString& row) {
        return t == TableId::Salary ? givenNameSql(row) : row + QLatin1Char('.') + nameColumn();
    };
    // Linear in the rows however often a NAME repeats: the first row of each repeated
    // NAME, then the first after it.
    if (!take(QStringLiteral("SELECT d.n, d.first, MIN(k.\"STAGE_POS\") FROM "
                             "(SELECT %1 AS n, MIN(x.\"STAGE_POS\") AS first FROM %2 x GROUP BY %1 HAVING COUNT(*) > 1) d "
                             "JOIN %2 k ON %3 = d.n AND k.\"STAGE_POS\" > d.first "
                             "GROUP BY d.n, d.first ORDER BY 3 LIMIT 1")
                  .arg(key(QStringLiteral("x")), stage, key(QStringLiteral("k")))))
        return false;
    return replace ||
        take(QStringLiteral("SELECT s.%1, 0, s.\"STAGE_POS\" FROM %2 s WHERE s.\"STAGE_STATE\" = %3 AND EXISTS "
                             "(SELECT 1 FROM %4 t WHERE t.%1 = s.%1) ORDER BY s.\"STAGE_POS\" LIMIT 1")
                  .arg(nameColumn(), stage)
                  .arg(kToStore)
                  .arg(quoted(table(t).name)));
}

QString BulkLoad::sameNameCondition(const QString& row) const {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 e WHERE %2 = %3 AND e.\"STAGE_STATE\" = %4 AND "
                          "e.\"STAGE_POS\" < %5.\"STAGE_POS\")")
        .arg(stageName(TableId::Salary), engine_.foldedNameSql(QStringLiteral("e.") + nameColumn()),
             engine_.foldedNameSql(row + QLatin1Char('.') + nameColumn()))
        .arg(kToStore)
        .arg(row);
}

bool BulkLoad::forEachSameName(bool replace, const EachSameName& each, QString* error) {
    const QString stage = stageName(TableId::Salary);
    const QString folded = engine_.foldedNameSql(QStringLiteral("s.") + nameColumn());
    // The earliest row of the folded name, found through the folded index.
    const QString earlier = QStringLiteral("SELECT x.pos, x.name, %1, x.first FROM "
                                           "(SELECT s.\"STAGE_POS\" AS pos, %2 AS name, (SELECT MIN(e.\"STAGE_POS\") "
                                           "FROM %3 e WHERE %4 = %5 AND e.\"STAGE_STATE\" = %6) AS first "
                                           "FROM %3 s WHERE s.\"STAGE_STATE\" = %6) x "
                                           "JOIN %3 f ON f.\"STAGE_POS\" = x.first WHERE x.first < x.pos")
                                .arg(givenNameSql(QStringLiteral("f")), givenNameSql(QStringLiteral("s")), stage,
                                     engine_.foldedNameSql(QStringLiteral("e.") + nameColumn()), folded)
                                .arg(kToStore);
    // Without replace, the store's employee of the folded name, through the find index.
    const QString stored = QStringLiteral("SELECT s.\"STAGE_POS\", %8, (SELECT MIN(t.%1) FROM %2 t WHERE %3 = %4), 0 "
                                          "FROM %5 s WHERE s.\"STAGE_STATE\" = %6 AND NOT (%7) AND EXISTS "
                                          "(SELECT 1 FROM %2 t WHERE %3 = %4)")
                               .arg(nameColumn(), quoted(table(TableId::Salary).name),
                                    engine_.foldedNameSql(QStringLiteral("t.") + nameColumn()), folded, stage)
                               .arg(kToStore)
                               .arg(sameNameCondition(QStringLiteral("s")), givenNameSql(QStringLiteral("s")));
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QString sql = (replace ? earlier : earlier + QStringLiteral(" UNION ALL ") + stored) + QStringLiteral(" ORDER BY 1");
    if (!run(q, sql, {}, error))
        return false;
    while (q.next())
        if (!each({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong()}))
            break;
    q.finish();
    return true;
}

bool BulkLoad::leaveOutSameNames(bool replace, QString* error) {
    const QString stage = stageName(TableId::Salary);
    QString condition = sameNameCondition(stage);
    if (!replace)
        condition += QStringLiteral(" OR EXISTS (SELECT 1 FROM %1 t WHERE %2 = %3)")
                         .arg(quoted(table(TableId::Salary).name),
                              engine_.foldedNameSql(QStringLiteral("t.") + nameColumn()),
                              engine_.foldedNameSql(stage + QLatin1Char('.') + nameColumn()));
    QSqlQuery q(db_);
    // Each row's earlier rows of its name are read before any is changed, or, on
    // SQLite, as changed so far: the first row to store of each name stays either way,
    // so the same rows are left out.
    return run(q,
               QStringLiteral("UPDATE %1 SET \"STAGE_STATE\" = %2 WHERE \"STAGE_STATE\" = %3 AND (%4)")
                   .arg(stage)
                   .arg(kLeftOut)
                   .arg(kToStore)
                   .arg(condition),
               {}, error);
}

QString BulkLoad::orphanCondition(TableId t, bool replace) const {
    if (t == TableId::Salary)
        return QStringLiteral("1 = 0");
    QString sql = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 e WHERE e.%2 = s.%2 AND e.\"STAGE_STATE\" = %3)")
                      .arg(stageName(TableId::Salary), nameColumn())
                      .arg(kToStore);
    if (!replace)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 t WHERE t.%2 = s.%2)")
                   .arg(quoted(table(TableId::Salary).name), nameColumn());
    return sql;
}

bool BulkLoad::forEachOrphan(TableId t, bool replace, const EachOrphan& each, QString* error) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("SELECT s.\"STAGE_POS\", s.%1, "
                       "(SELECT MIN(e.\"STAGE_POS\") FROM %2 e WHERE e.%1 = s.%1 AND e.\"STAGE_STATE\" = %3) "
                       "FROM %4 s WHERE s.\"STAGE_STATE\" = %5 AND %6 ORDER BY s.\"STAGE_POS\"")
            .arg(nameColumn(), stageName(TableId::Salary))
            .arg(kLeftOut)
            .arg(stageName(t))
            .arg(kToStore)
            .arg(orphanCondition(t, replace));
    if (!run(q, sql, {}, error))
        return false;
    while (q.next())
        if (!each({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()}))
            break;
    q.finish();
    return true;
}

WriteResult BulkLoad::store(bool replace, const QString& origin) {
    if (const QString why = store_.whyNoChanges(); !why.isEmpty())
        return refusedWrite(why);
    // Where the engine's own function stores the rows, that function is the bulk write.
    const bool byEngine = engine_.storesStagedRows();
    LoggedWrite tx(db_, engine_, store_.changeContext(!byEngine));
    QString error;
    if (!tx.begin(&error))
        return failedWrite(error);
    if (!store_.actingUserMayUpdate())
        return refusedWrite(store_.missingRightMessage(QStringLiteral("import records")));
    QSqlQuery q(db_);
    if (byEngine) {
        // The function stores every row to store: those without their employee are left out first.
        QStringList staged;
        for (const TableId t : kTables) {
            staged << bareStageName(t);
            if (t != TableId::Salary &&
                !run(q,
                     QStringLiteral("UPDATE %1 s SET \"STAGE_STATE\" = %2 WHERE s.\"STAGE_STATE\" = %3 AND %4")
                         .arg(stageName(t))
                         .arg(kLeftOut)
                         .arg(kToStore)
                         .arg(orphanCondition(t, replace)),
                     {}, &error))
                return failedWrite(error);
        }
        if (!engine_.storeStagedLoad(db_, staged, kToStore, replace, origin, &error) || !tx.commit(&error))
            return failedWrite(error);
        return {};
    }
    // Every detail row stored has its employee (orphanCondition), each employee of the
    // stored details has its version raised once below, and with replace every employee
    // goes with its details: the row triggers that check and version each detail row
    // for other writers stand aside.
    if (!engine_.markLoadChecksDetails(q, &error))
        return failedWrite(error);
    qint64 deleted = 0;
    if (replace) {
        for (TableId t : {TableId::Salhist, TableId::Salpers, TableId::Salary}) {
            if (!run(q, QStringLiteral("DELETE FROM %1").arg(quoted(table(t).name)), {}, &error))
                return failedWrite(error);
            deleted += q.numRowsAffected();
        }
    }
    qint64 inserted = 0;
    // Employees first: a detail row needs its employee. In position order, so that
    // history rows keep the order they came in.
    for (const TableId t : kTables) {
        const QString columns = fieldColumns(t);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 s "
                                           "WHERE s.\"STAGE_STATE\" = %4 AND NOT (%5) ORDER BY s.\"STAGE_POS\"")
                                .arg(quoted(table(t).name), columns, stageName(t))
                                .arg(kToStore)
                                .arg(orphanCondition(t, replace));
        if (!run(q, sql, {}, &error))
            return failedWrite(error);
        inserted += q.numRowsAffected();
    }
    // The employees of the stored details; a left-out row's NAME names no stored employee.
    QStringList detailNames;
    for (const TableId t : {TableId::Salpers, TableId::Salhist})
        detailNames << QStringLiteral("SELECT %1 FROM %2 WHERE \"STAGE_STATE\" = %3")
                           .arg(nameColumn(), stageName(t))
                           .arg(kToStore);
    if (!engine_.endLoadChecksDetails(q, detailNames.join(QStringLiteral(" UNION ")), &error))
        return failedWrite(error);
    const QString counts = rowCounts(inserted, 0, deleted);
    if (!tx.summary(origin.isEmpty() ? counts : origin + QStringLiteral("; ") + counts, &error) || !tx.commit(&error))
        return failedWrite(error);
    return {};
}

// Rows of any table in any order, refused whole at the first that does not fit or
// whose key does not hold, as "Record N (TABLE): why".
WriteResult Store::load(const std::vector<Record>& rows, bool replace, const QString& origin) {
    const auto refusedRow = [](qint64 position, TableId t, const QString& why) {
        return refusedWrite(QStringLiteral("Record %1 (%2): %3").arg(position).arg(QLatin1String(table(t).name), why));
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (auto why = checkRecord(rows[i]))
            return refusedRow(static_cast<qint64>(i) + 1, rows[i].table, *why);
    BulkLoad load(*this);
    QString error;
    if (!load.begin(&error))
        return failedWrite(error);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!load.add(rows[i], static_cast<qint64>(i) + 1, &error))
            return failedWrite(error);
    if (!load.finishStaging(&error))
        return failedWrite(error);
    // The first key that does not hold, table by table, as a row-by-row insert would meet it.
    for (const TableId t : kTables) {
        std::optional<BulkLoad::Duplicate> duplicate;
        if (t != TableId::Salhist && !load.firstDuplicate(t, replace, &duplicate, &error))
            return failedWrite(error);
        std::optional<BulkLoad::Orphan> orphan;
        if (!load.forEachOrphan(
                t, replace,
                [&](const BulkLoad::Orphan& o) {
                    orphan = o;
                    return false;
                },
                &error))
            return failedWrite(error);
        if (orphan && (!duplicate || orphan->position < duplicate->second))
            return refusedRow(orphan->position, t,
                              QStringLiteral("There is no employee named %1 for this %2.")
                                  .arg(orphan->name, t == TableId::Salpers ? QStringLiteral("personal data")
                                                                           : QStringLiteral("salary history entry")));
        if (t == TableId::Salary) {
            std::optional<BulkLoad::SameName> alike;
            if (!load.forEachSameName(
                    replace,
                    [&](const BulkLoad::SameName& s) {
                        alike = s;
                        return false;
                    },
                    &error))
                return failedWrite(error);
            if (alike && (!duplicate || alike->position < duplicate->second))
                return refusedRow(alike->position, t, nameTakenMessage(alike->other, alike->name));
        }
        if (duplicate)
            return refusedRow(duplicate->second, t,
                              t == TableId::Salary
                                  ? QStringLiteral("An employee named %1 already exists.").arg(duplicate->name)
                                  : QStringLiteral("There is already personal data for %1.").arg(duplicate->name));
    }
    return load.store(replace, origin);
}

}  // namespace salary::model
