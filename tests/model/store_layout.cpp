/*
 * Writes the layout of a store as lines of text that can be compared with those of another store.
 * layoutOf opens a connection of its own to the location, chooses the SQLite or the PostgreSQL
 * queries by the engine's name, and removes the connection again before it returns. The queries go
 * through addRows, which labels each row and reports a failed query as a line, so that an error
 * shows up in the result.
 */
#include "test_stores.h"

#include "model/engine.h"
#include "model/store_location.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace salary::model::testing {
namespace {

// Each row of the query as one line, its values joined after the label.
void addRows(QSqlDatabase db, const QString& label, const QString& sql, QStringList* lines) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *lines << label + QStringLiteral(" failed: ") + q.lastError().text();
        return;
    }
    while (q.next()) {
        // With the label "index", a row of the values a and NULL becomes index|a|<null>, so NULL
        // can be told from an empty string.
        QStringList values{label};
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        *lines << values.join(u'|');
    }
}

// In the order the engine keeps them, which for SQLite's triggers is the order
// they fire in.
QStringList sqliteLayout(QSqlDatabase db) {
    QStringList lines;
    addRows(db, QStringLiteral("application"), QStringLiteral("PRAGMA application_id"), &lines);
    addRows(db, QStringLiteral("object"), QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"),
            &lines);
    addRows(db, QStringLiteral("column"),
            QStringLiteral("SELECT t.name, c.cid, c.name, c.type, c.\"notnull\", c.dflt_value, c.pk FROM sqlite_master t, "
                           "pragma_table_info(t.name) c WHERE t.type = 'table' ORDER BY t.name, c.cid"),
            &lines);
    return lines;
}

QStringList postgresLayout(QSqlDatabase db) {
    // Put into the queries below as %1; it only works in a query that joins pg_namespace under the
    // alias n.
    const QString inStore = QStringLiteral("n.nspname = current_schema()");
    QStringList lines;
    // A positive attnum leaves out system columns, and attisdropped those PostgreSQL still lists
    // after a drop. The left joins keep columns that have no default or no collation.
    addRows(db, QStringLiteral("column"),
            QStringLiteral("SELECT c.relname, c.relkind, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
                           "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), co.collname, a.attacl::text "
                           "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                           "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
                           "WHERE %1 AND c.relkind IN ('r', 'v') AND a.attnum > 0 AND NOT a.attisdropped "
                           "ORDER BY c.relname, a.attnum")
                .arg(inStore),
            &lines);
    // There is no filter on relkind here, so indexes and sequences are listed too, each with its
    // access rights.
    addRows(db, QStringLiteral("relation"),
            QStringLiteral("SELECT c.relname, c.relkind, c.relacl::text FROM pg_class c "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE %1 ORDER BY c.relname")
                .arg(inStore),
            &lines);
    addRows(db, QStringLiteral("constraint"),
            QStringLiteral("SELECT c.relname, k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k "
                           "JOIN pg_class c ON c.oid = k.conrelid JOIN pg_namespace n ON n.oid = k.connamespace "
                           "WHERE %1 ORDER BY c.relname, k.conname")
                .arg(inStore),
            &lines);
    addRows(db, QStringLiteral("index"),
            QStringLiteral("SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                           "ORDER BY tablename, indexname"),
            &lines);
    // Leaves out the triggers PostgreSQL makes itself, such as those behind foreign keys.
    addRows(db, QStringLiteral("trigger"),
            QStringLiteral("SELECT c.relname, t.tgname, t.tgenabled, pg_get_triggerdef(t.oid) FROM pg_trigger t "
                           "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE %1 AND NOT t.tgisinternal ORDER BY c.relname, t.tgname")
                .arg(inStore),
            &lines);
    addRows(db, QStringLiteral("view"),
            QStringLiteral("SELECT viewname, definition FROM pg_views WHERE schemaname = current_schema() ORDER BY 1"),
            &lines);
    addRows(db, QStringLiteral("function"),
            QStringLiteral("SELECT p.proname, pg_get_functiondef(p.oid), p.proacl::text FROM pg_proc p "
                           "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE %1 ORDER BY p.proname")
                .arg(inStore),
            &lines);
    QSqlQuery q(db);
    const QString schema = q.exec(QStringLiteral("SELECT current_schema()")) && q.next() ? q.value(0).toString() : QString();
    // An empty name must not reach the loop below: replacing an empty string would insert <store>
    // between all the characters of a line.
    if (schema.isEmpty())
        return {QStringLiteral("no schema")};
    // Definitions can spell out the schema: ON s1.t becomes ON <store>.t, so stores in different
    // schemas give the same lines.
    for (QString& line : lines)
        line.replace(schema, QStringLiteral("<store>"));
    return lines;
}

}  // namespace

QStringList layoutOf(const QString& location) {
    // Gives each call a connection name of its own, since adding a name already in use replaces
    // that connection. The counter is a plain int, so calls must not run in parallel.
    static int opened = 0;
    const QString name = QStringLiteral("layout-%1").arg(++opened);
    QStringList lines;
    {
        QString error;
        const auto where = parseStoreLocation(location, &error);
        // Returns before a connection has been added, so there is nothing to remove.
        if (!where)
            return {error};
        // Declared inside the block so that it is gone before removeDatabase, which needs every
        // QSqlDatabase copy of the connection to be destroyed first.
        QSqlDatabase db = QSqlDatabase::addDatabase(where->engine->qtDriverName(), name);
        where->engine->setConnection(db, *where, false);
        if (!db.open())
            lines << db.lastError().text();
        else
            lines = where->engine->name() == QLatin1String("SQLite") ? sqliteLayout(db) : postgresLayout(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return lines;
}

}  // namespace salary::model::testing
