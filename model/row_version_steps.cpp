#include "row_version_steps.h"

#include "sql_names.h"
#include "sql_query.h"

#include <algorithm>

namespace salary::model {
namespace {

bool isResult(TableId id, const char* name) {
    const auto among = [name](const auto& results) {
        return std::any_of(results.begin(), results.end(),
                           [name](const char* r) { return QLatin1String(r) == QLatin1String(name); });
    };
    return id == TableId::Salary ? among(kSalaryResultColumns) : among(kHistoryResultColumns);
}

// The table's fields of that layout that are not among the results, quoted and
// joined; empty for SALPERS, whose every change counts.
QString inputColumns(TableId id, int layout) {
    if (id == TableId::Salpers)
        return {};
    QStringList names;
    for (const FieldDef& f : fieldsAt(table(id), layout))
        if (!isResult(id, f.name))
            names << quoted(f.name);
    return names.join(QStringLiteral(", "));
}

QString triggerName(TableId id) {
    return id == TableId::Salary ? QStringLiteral("SALARY_VERSION")
                                 : QLatin1String(table(id).name) + QStringLiteral("_VERSION_UPDATE");
}

QString raise(const char* row) {
    return QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = %4.%3;")
        .arg(quoted("SALARY"), quoted(kRowVersionColumn), quoted("NAME"), QLatin1String(row));
}

QString inputsTriggerSql(SqlDialect dialect, TableId id, int layout) {
    const QString rows = quoted(table(id).name), inputs = inputColumns(id, layout);
    const QString of = inputs.isEmpty() ? QString() : QStringLiteral("OF ") + inputs;
    if (id == TableId::Salary)
        return dialect == SqlDialect::Sqlite
                   ? QStringLiteral("CREATE TRIGGER \"SALARY_VERSION\" AFTER UPDATE %1 ON %2 FOR EACH ROW BEGIN %3 END")
                         .arg(of, rows, raise("NEW"))
                   : QStringLiteral("CREATE TRIGGER \"SALARY_VERSION\" BEFORE UPDATE %1 ON %2 FOR EACH ROW "
                                    "EXECUTE FUNCTION salary_raise_own_version()")
                         .arg(of, rows);
    return dialect == SqlDialect::Sqlite
               ? QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE %2 ON %3 FOR EACH ROW BEGIN %4 %5 END")
                     .arg(quoted(triggerName(id)), of, rows, raise("OLD"), raise("NEW"))
               : QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE %2 ON %3 FOR EACH ROW "
                                "EXECUTE FUNCTION salary_raise_version()")
                     .arg(quoted(triggerName(id)), of, rows);
}

}  // namespace

QString pgRaiseVersionFunctionSql(const PgTables& t) {
    return QStringLiteral("CREATE FUNCTION salary_raise_version() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF TG_OP <> 'INSERT' THEN UPDATE %1 SET %2 = %2 + 1 WHERE %3 = OLD.%3; END IF; "
                          "IF TG_OP <> 'DELETE' THEN UPDATE %1 SET %2 = %2 + 1 WHERE %3 = NEW.%3; END IF; "
                          "RETURN NULL; END $$")
        .arg(t("SALARY"), quoted(kRowVersionColumn), quoted("NAME"));
}

bool versionEmployees(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    const QString employees = quoted("SALARY"), name = quoted("NAME"), version = quoted(kRowVersionColumn);
    QStringList sql;
    if (dialect == SqlDialect::Sqlite) {
        sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0").arg(employees, version)
            << inputsTriggerSql(dialect, TableId::Salary, layout);
        for (const TableId detail : {TableId::Salpers, TableId::Salhist}) {
            const QString prefix = QLatin1String(table(detail).name) + QStringLiteral("_VERSION_");
            const QString rows = quoted(table(detail).name);
            sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW BEGIN %3 END")
                       .arg(quoted(prefix + QStringLiteral("INSERT")), rows, raise("NEW"))
                << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW BEGIN %3 END")
                       .arg(quoted(prefix + QStringLiteral("DELETE")), rows, raise("OLD"))
                << inputsTriggerSql(dialect, detail, layout);
        }
        return runAll(q, sql, error);
    }
    sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BIGINT NOT NULL DEFAULT 0").arg(employees, version)
        << QStringLiteral("CREATE FUNCTION salary_raise_own_version() RETURNS trigger LANGUAGE plpgsql AS $$ "
                          "BEGIN NEW.%1 := OLD.%1 + 1; RETURN NEW; END $$")
               .arg(version)
        << inputsTriggerSql(dialect, TableId::Salary, layout) << pgRaiseVersionFunctionSql(PgTables());
    for (const TableId detail : {TableId::Salpers, TableId::Salhist})
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE ON %2 FOR EACH ROW "
                              "EXECUTE FUNCTION salary_raise_version()")
                   .arg(quoted(QLatin1String(table(detail).name) + QStringLiteral("_VERSION_CHANGE")),
                        quoted(table(detail).name))
            << inputsTriggerSql(dialect, detail, layout);
    return runAll(q, sql, error);
}

QStringList replaceInputsVersionTriggerSql(SqlDialect dialect, TableId id, int layout) {
    const QString drop = dialect == SqlDialect::Sqlite
                             ? QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(triggerName(id)))
                             : QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(quoted(triggerName(id)), quoted(table(id).name));
    return {drop, inputsTriggerSql(dialect, id, layout)};
}

}  // namespace salary::model
