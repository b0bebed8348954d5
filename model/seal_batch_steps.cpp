#include "seal_batch_steps.h"

#include "change_log_sql.h"
#include "pg_table_names.h"
#include "sql_names.h"
#include "sql_query.h"

namespace salary::model {

bool sealInBatches(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    if (dialect != SqlDialect::Postgres)
        return true;
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const PgTables t(schema);
    const QString log = t(kChangeLogTable), end = t("SALARY_CHANGE_LOG_SEALED");
    QStringList pieces;
    for (const char* c : kChangeLogColumns)
        pieces << QStringLiteral("salary_seal_piece(%1::text)").arg(quoted(c));
    // The material is sealOf's in audit_chain.cpp. The chain goes on from the entry
    // kept as its end when that entry is sealed, else from the last sealed entry; an
    // entry found sealed already (by hand) is passed, and the chain goes on from it.
    const QString function =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION salary_seal_change_log() RETURNS bigint %1 AS $$ "
            "DECLARE last_id bigint; prev text; r record; n integer := 0; ids bigint[]; seals text[]; "
            "BEGIN LOCK TABLE %2 IN EXCLUSIVE MODE; "
            "SELECT l.\"ENTRY_ID\", l.\"SEAL\" INTO last_id, prev FROM %3 l JOIN %4 e ON e.\"ENTRY_ID\" = l.\"ENTRY_ID\" "
            "WHERE l.\"SEAL\" IS NOT NULL; "
            "IF NOT FOUND THEN "
            "SELECT \"ENTRY_ID\", \"SEAL\" INTO last_id, prev FROM %3 WHERE \"SEAL\" IS NOT NULL "
            "ORDER BY \"ENTRY_ID\" DESC LIMIT 1; "
            "END IF; "
            "last_id := coalesce(last_id, 0); prev := coalesce(prev, ''); "
            "FOR r IN SELECT \"ENTRY_ID\" AS id, \"SEAL\" AS seal, %5 AS material FROM %3 "
            "WHERE \"ENTRY_ID\" > last_id ORDER BY \"ENTRY_ID\" LIMIT %6 LOOP "
            "IF r.seal IS NOT NULL THEN prev := r.seal; "
            "ELSE prev := encode(sha256(convert_to(prev || E'\\n' || r.material, 'UTF8')), 'hex'); "
            "n := n + 1; ids[n] := r.id; seals[n] := prev; END IF; "
            "last_id := r.id; "
            "END LOOP; "
            "IF n > 0 THEN "
            "UPDATE %3 l SET \"SEAL\" = s.seal FROM unnest(ids, seals) AS s(id, seal) WHERE l.\"ENTRY_ID\" = s.id; "
            "END IF; "
            "UPDATE %4 SET \"ENTRY_ID\" = last_id WHERE \"ENTRY_ID\" IS DISTINCT FROM last_id; "
            "RETURN n; END $$")
            .arg(pgOwnersRights(schema), t(kChangeOrderTable), log, end, pieces.join(QStringLiteral(" || ")))
            .arg(kPgSealBatch);
    return runAll(q,
                  {QStringLiteral("CREATE TABLE %1 (\"ENTRY_ID\" BIGINT NOT NULL)").arg(end),
                   QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(end),
                   QStringLiteral("INSERT INTO %1 SELECT coalesce(max(\"ENTRY_ID\"), 0) FROM %2 WHERE \"SEAL\" IS NOT NULL")
                       .arg(end, log),
                   function},
                  error);
}

}  // namespace salary::model
