#include "postgres_engine.h"

#include "postgres_arrays.h"

#include "model/sql_query.h"

#include <QSqlQuery>

namespace salary::model::postgres {

// An array holds any number of values; a batch this large keeps the statements few
// and the memory small.
int PostgresEngine::importRowsPerBatch() const { return 5000; }

bool PostgresEngine::stageImportRows(const QSqlDatabase& db, const QString& table, const QStringList& types,
                                     const std::vector<QVariant>& values, QString* error) const {
    const qsizetype columns = types.size();
    const auto rows = static_cast<qsizetype>(values.size()) / columns;
    if (rows == 0)
        return true;
    QStringList arrays;
    QVariantList literals;
    for (qsizetype c = 0; c < columns; ++c) {
        arrays << QStringLiteral("?::%1[]").arg(types[c]);
        literals << arrayLiteral(values.data() + c, rows, columns);
    }
    QSqlQuery q(db);
    return run(q, QStringLiteral("INSERT INTO %1 SELECT * FROM unnest(%2)").arg(table, arrays.join(QStringLiteral(", "))),
               literals, error);
}

}  // namespace salary::model::postgres
