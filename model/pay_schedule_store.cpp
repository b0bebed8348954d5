/*
 * Creates, reads, copies and replaces the pay schedule's table. Rates are whole cents in memory:
 * selectSql turns the stored number into cents for readEntries, and rateText turns cents into
 * decimal text for insertEntries. Copying and replacing both end in insertEntries, which neither
 * deletes rows nor opens a transaction, so replacePaySchedule does both first.
 */
#include "pay_schedule_store.h"

#include "change_log.h"
#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store.h"
#include "write_results.h"

namespace salary::model {
namespace {

QString table() { return quoted(kPayScheduleTable); }

// The rate as whole cents in either engine: SQLite keeps a NUMERIC of cents as a double.
QString selectSql() {
    // ROUND has to come before the cast, which drops the decimals in SQLite: 0.29 * 100 as a
    // double is 28.999999999999996 and would read as 28 cents. readEntries takes the values by
    // this column order.
    return QStringLiteral("SELECT \"GRADE\", \"STEP\", \"EFFECTIVE_DATE\", CAST(ROUND(\"ANNUAL_RATE\" * 100) AS BIGINT), "
                          "\"WAITING_WEEKS\" FROM %1 ORDER BY \"GRADE\", \"STEP\", \"EFFECTIVE_DATE\"")
        .arg(table());
}

bool readEntries(const QSqlDatabase& db, std::vector<PayScheduleEntry>* rows, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, selectSql(), {}, error))
        return false;
    while (q.next())
        rows->push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDate(), q.value(3).toLongLong(),
                         q.value(4).toInt()});
    return true;
}

// The rate bound as its decimal text: exact in PostgreSQL's numeric, and SQLite's
// NUMERIC column reads it as its own number.
QString rateText(qint64 cents) {
    // The sign comes from cents because whole loses it below one dollar: -5 gives whole 0 and part
    // -5, hence -0.05. Padding the part makes 123405 read 1234.05, not 1234.5.
    const qint64 whole = cents / 100, part = cents % 100;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(std::abs(whole)).arg(std::abs(part), 2, 10, QLatin1Char('0'));
}

// Binds in the order of kPayScheduleColumns. A failing row ends the loop with the earlier rows
// already inserted, so undoing them is left to the caller's transaction.
bool insertEntries(const QSqlDatabase& db, const std::vector<PayScheduleEntry>& rows, QString* error) {
    QSqlQuery q(db);
    if (!prepare(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)")
                        .arg(table(), quotedList(kPayScheduleColumns)),
                 error))
        return false;
    for (const PayScheduleEntry& e : rows) {
        q.addBindValue(e.grade);
        q.addBindValue(e.step);
        q.addBindValue(e.effective.toString(Qt::ISODate));
        q.addBindValue(rateText(e.annualCents));
        q.addBindValue(e.waitingWeeks);
        if (!execute(q, error))
            return false;
    }
    return true;
}

}  // namespace

bool keepPaySchedule(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    const auto schema = engine.functionSchema(q, error);
    if (!schema)
        return false;
    const QString date = engine.columnType(FieldDef{"EFFECTIVE_DATE", FieldType::Date});
    // One arg fills both places of %2, so the column's length and its check agree. The check is
    // needed because SQLite does not enforce a VARCHAR length; it also refuses an empty grade.
    QStringList sql{QStringLiteral("CREATE TABLE %1 (\"GRADE\" VARCHAR(%2) NOT NULL, \"STEP\" SMALLINT NOT NULL, "
                                   "\"EFFECTIVE_DATE\" %3 NOT NULL, \"ANNUAL_RATE\" NUMERIC(12,2) NOT NULL, "
                                   "\"WAITING_WEEKS\" SMALLINT NOT NULL, "
                                   "PRIMARY KEY (\"GRADE\", \"STEP\", \"EFFECTIVE_DATE\"), "
                                   "CHECK (length(\"GRADE\") BETWEEN 1 AND %2), CHECK (\"STEP\" BETWEEN 0 AND 99), "
                                   "CHECK (\"ANNUAL_RATE\" >= 0 AND \"ANNUAL_RATE\" <= 999999999.99), "
                                   "CHECK (\"WAITING_WEEKS\" BETWEEN 0 AND 520))")
                        .arg(table())
                        .arg(kPayScheduleGradeSize)
                        .arg(date)};
    sql << engine.payScheduleGuardsSql(*schema) << engine.payScheduleCommentsSql(layout);
    return runAll(q, sql, error);
}

bool copyPaySchedule(const QSqlDatabase& source, const Engine& sourceEngine, const QSqlDatabase& target,
                     QString* error) {
    QSqlQuery has(source);
    if (!run(has, sourceEngine.tableExistsSql(), {QString::fromLatin1(kPayScheduleTable)}, error))
        return false;
    // A source without the table counts as success, with nothing copied.
    if (!has.next())
        return true;
    has.finish();
    std::vector<PayScheduleEntry> rows;
    return readEntries(source, &rows, error) && insertEntries(target, rows, error);
}

std::optional<std::vector<PayScheduleEntry>> Store::paySchedule(QString* error) const {
    std::vector<PayScheduleEntry> rows;
    if (!readEntries(database(), &rows, error))
        return std::nullopt;
    return rows;
}

// Both refusals come before the transaction begins. An empty list leaves the schedule empty; two
// rows with the same grade, step and effective day break the primary key, and the commit is not
// reached.
WriteResult Store::replacePaySchedule(const std::vector<PayScheduleEntry>& rows) {
    if (const QString why = whyNoChanges(); !why.isEmpty())
        return refusedWrite(why);
    if (!actingUserMayUpdate())
        return refusedWrite(missingRightMessage(QStringLiteral("change the pay schedule")));
    LoggedWrite tx(database(), engine(), changeContext(false));
    QString error;
    QSqlQuery q(database());
    if (!tx.begin(&error) || !run(q, QStringLiteral("DELETE FROM %1").arg(table()), {}, &error) ||
        !insertEntries(database(), rows, &error) || !tx.commit(&error))
        return failedWrite(error);
    return {};
}

}  // namespace salary::model
