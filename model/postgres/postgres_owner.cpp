// The owner of a PostgreSQL store: a role of its own that no one logs in as. Its
// members (the administrators who set the store up and upgrade it), like a superuser
// and any role that may create roles, stand outside the change log's guarantees; the
// holders of the update right and the clerks do not.
#include "postgres_engine.h"

#include "model/sql_names.h"
#include "model/sql_query.h"

namespace salary::model::postgres {

// Named after the holders' role, as the readers' role is. It may create roles: its
// functions grant and revoke the holders' and the readers' roles. What the login that
// made the store owned is handed over, and from here on the transaction acts as the
// owner, so that what later steps make is the owner's too.
bool PostgresEngine::keepOwnerApart(QSqlQuery& q, int, QString* error) const {
    return runAll(q, {QStringLiteral(R"(
DO $salary$
DECLARE
    owner_role text := regexp_replace(salary_update_role(), '_update$', '_owner');
    store oid := (SELECT oid FROM pg_namespace WHERE nspname = current_schema());
    was oid := (SELECT relowner FROM pg_class WHERE oid = to_regclass('"%1"'));
    r record;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = owner_role) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN CREATEROLE', owner_role);
    END IF;
    EXECUTE format('GRANT %I TO %I', owner_role, session_user);
    EXECUTE format('GRANT USAGE, CREATE ON SCHEMA %I TO %I', current_schema(), owner_role);
    -- The store's own, in a schema that may hold others': its tables and views, and the
    -- analysts' views. A sequence of a column follows its table.
    FOR r IN SELECT c.relname, c.relkind FROM pg_class c WHERE c.relnamespace = store AND c.relowner = was
             AND c.relkind IN ('r', 'v', 'S') AND (c.relname ~ '^(SALARY|SALPERS|SALHIST|SALSCHED)'
             OR c.relname IN ('employee', 'personal_data', 'salary_history', 'change_log'))
             AND NOT EXISTS (SELECT 1 FROM pg_depend d
             WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype IN ('a', 'i')) LOOP
        EXECUTE format('ALTER %s %I.%I OWNER TO %I',
                       CASE r.relkind WHEN 'v' THEN 'VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END,
                       current_schema(), r.relname, owner_role);
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p WHERE p.pronamespace = store AND p.proowner = was
             AND p.proname LIKE 'salary\_%' LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO %I', r.f, owner_role);
    END LOOP;
    EXECUTE format('SET LOCAL ROLE %I', owner_role);
END $salary$)")
                                  .arg(QLatin1String(kVersionTable))},
                  error);
}

bool PostgresEngine::actAsOwner(QSqlQuery& q, QString* error) const {
    if (!run(q,
             QStringLiteral("SELECT r.rolname FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner "
                            "WHERE c.oid = to_regclass(?) AND NOT r.rolcanlogin AND r.rolname <> current_user "
                            "AND pg_has_role(session_user, r.oid, 'MEMBER')"),
             {quoted(kVersionTable)}, error))
        return false;
    const QString owner = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return owner.isEmpty() || run(q, QStringLiteral("SET LOCAL ROLE %1").arg(quoted(owner)), {}, error);
}

}  // namespace salary::model::postgres
