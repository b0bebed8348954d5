/*
 * Supplies the wording in which PostgreSQL states column types, name comparison, catalogue
 * questions and the triggers that count employees. Nothing here talks to a server: the methods
 * build and return text, and callers bind the placeholders and run it. The engine holds no state,
 * so a single constant instance serves the whole program.
 */
#include "postgres_engine.h"

#include "model/sql_names.h"

namespace salary::model::postgres {

QString PostgresEngine::name() const { return QStringLiteral("PostgreSQL"); }
QString PostgresEngine::qtDriverName() const { return QStringLiteral("QPSQL"); }

// The declared size matters for Alpha alone: 20 gives VARCHAR(20). NUMERIC(32,n) counts 32 digits
// in all, the n decimals among them. A value outside the enumeration yields an empty text.
QString PostgresEngine::columnType(const FieldDef& field) const {
    switch (field.type) {
    case FieldType::Alpha: return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Logical: return QStringLiteral("SMALLINT");
    case FieldType::Number:
    case FieldType::Money: return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Bcd: return QStringLiteral("NUMERIC(32,%1)").arg(kBcdDecimals);
    }
    return {};
}

// The leading space lets the text follow a column name directly. "C" compares bytes, so the order
// does not change with the database's locale.
QString PostgresEngine::nameCollation() const { return QStringLiteral(" COLLATE \"C\""); }

QString PostgresEngine::foldedNameSql(const QString& column) const { return QStringLiteral("lower(%1)").arg(column); }

QString PostgresEngine::rowIdColumnDefinition(const QString& column) const {
    return column + QStringLiteral(" BIGSERIAL PRIMARY KEY");
}

QString PostgresEngine::beginWriteSql() const { return QStringLiteral("BEGIN"); }

QString PostgresEngine::tableExistsSql() const {
    return QStringLiteral("SELECT 1 FROM information_schema.tables"
                          " WHERE table_schema = current_schema() AND table_name = ?");
}

QString PostgresEngine::columnExistsSql() const {
    return QStringLiteral("SELECT 1 FROM information_schema.columns"
                          " WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?");
}

// The function must come before the trigger that names it. Updates of an employee leave the count
// alone, and deleting three rows runs the function three times, taking off 3. An AFTER trigger's
// result is ignored, hence RETURN NULL.
QStringList PostgresEngine::employeeCountTriggersSql() const {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), employees = quoted("SALARY");
    return {
        QStringLiteral("CREATE FUNCTION salary_count_employees() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN UPDATE %1 SET %2 = %2 + CASE WHEN TG_OP = 'INSERT' THEN 1 ELSE -1 END; "
                       "RETURN NULL; END $$")
            .arg(count, n),
        QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_CHANGE\" AFTER INSERT OR DELETE ON %1 "
                       "FOR EACH ROW EXECUTE FUNCTION salary_count_employees()")
            .arg(employees),
    };
}

}  // namespace salary::model::postgres

// Built at the first call and kept until the program ends; the caller must not delete it.
const salary::model::Engine* salary_store_engine() {
    static const salary::model::postgres::PostgresEngine engine;
    return &engine;
}
