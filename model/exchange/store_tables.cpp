/*
 * Streams one table's rows, sorted by the database, to a callback. A visitor that declines a row
 * ends the walk with true, so the caller must remember by itself that it stopped.
 */
#include "store_tables.h"

#include "model/row_sql.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

#include <QSqlError>

namespace salary::exchange {

bool forEachStoredRow(const model::Store& store, model::TableId table,
                      const std::function<bool(const model::Record&)>& visit, QString* error) {
    const model::TableDef& def = model::table(table);
    QString order = model::quoted("NAME");
    // The IS NULL term is 0 for dated rows and 1 for undated ones, so undated rows come last; the
    // row id settles equal dates.
    if (def.manyPerEmployee) {
        const QString date = model::quoted(def.orderField);
        order += QStringLiteral(", (%1 IS NULL), %1, %2").arg(date, model::quoted(model::kRowIdColumn));
    }
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(model::selectColumns(table), model::quoted(def.name), order);
    if (!model::run(query, sql, {}, error))
        return false;
    while (query.next())
        if (!visit(model::readRecord(query, table)))
            return true;
    // next() returns false both after the last row and on a failed fetch; only the query's error
    // tells them apart.
    if (query.lastError().isValid()) {
        *error = model::sqlErrorText(query.lastError());
        return false;
    }
    return true;
}

}  // namespace salary::exchange
