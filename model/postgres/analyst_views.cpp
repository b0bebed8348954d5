/*
 * Builds the analysts' views and the comments on the store's tables, views and columns as a list
 * of SQL statements, which makeAnalystViews runs in order at the end. The field tables go through
 * fieldViewSql, where viewValue picks each column's expression by type and by whether it is
 * personal; the change log has a builder of its own. The views are open to every user, so what a
 * user may see is decided inside them, by privilege checks made as each query runs. The schema's
 * field list and the constant tables below supply the names and texts.
 */
#include "analyst_views.h"

#include "postgres_engine.h"

#include "model/change_log_sql.h"
#include "model/field_labels.h"
#include "model/personal_values.h"
#include "model/schema.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

#include <cctype>
#include <cstring>

namespace salary::model::postgres {
namespace {

// Amounts as the program reads them to the cent: the shortest decimal that gives the
// stored double back (PostgreSQL's text of it), rounded half away from zero.
// round(x * 100) on the double differs for a half cent such as 1.005, and above 2^45
// dollars, where the product of a double no longer lands on its cent. An amount
// beyond any field's range shows blank rather than failing the analyst's query.
QString amount(const QString& column) {
    // Going through text makes 1.005 round to 1.01; as a double, 1.005 * 100 is
    // 100.49999999999999, which would round to 1.00. The CASE has no ELSE, so an amount out of
    // range becomes null, as a null amount does.
    return QStringLiteral("(CASE WHEN abs(%1) <= %2 THEN round(%1::text::numeric, 2) END)::numeric(16,2)")
        .arg(column, QString::number(kLargestComputedAmount, 'f', 0));
}

// The server decides who reads a personal value: whoever may read its column of
// SALPERS, by any grant. The view reads with its owner's rights and asks for the
// user's own.
QString masked(const QString& value, const FieldDef& f) {
    // The null test comes first, so a blank value stays blank for everyone and does not read as
    // withheld. The regclass text needs its inner double quotes, or PostgreSQL would fold the name
    // to lower case; the column's name is a plain literal, because has_column_privilege compares
    // it exactly. The other branch is text, so value must be text or convert to it.
    return QStringLiteral("CASE WHEN %1 IS NULL OR has_column_privilege('\"SALPERS\"'::regclass, %2, 'SELECT') "
                          "THEN %3 ELSE '%4' END")
        .arg(quoted(f.name), sqlLiteral(QString::fromLatin1(f.name)), value, QLatin1String(kWithheldText));
}

// The table counts as well as the name: a field called CITY in another table would not be masked.
bool personal(TableId table, const FieldDef& f) { return table == TableId::Salpers && isPersonalField(f.name); }

QString viewValue(TableId table, const FieldDef& f) {
    const QString column = quoted(f.name);
    // Masking is applied in the Date case and the default only, so a personal field of type Money
    // or Logical would need it added to its own case.
    switch (f.type) {
    case FieldType::Money: return amount(column);
    // A null flag stays null, since comparing null with 0 gives null, not false.
    case FieldType::Logical: return QStringLiteral("(%1 <> 0)").arg(column);
    case FieldType::Date:
        // A date a user may not read is text like the others; so is it for all.
        return personal(table, f) ? masked(QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column), f) : column;
    default: return personal(table, f) ? masked(column, f) : column;
    }
}

// A row of kStoreComments must name its table, because storeCommentsSql compares that name with
// strcmp. The rows of kLogColumns leave it null, as the same texts serve several relations, but
// must name their column.
struct Comment {
    const char* table;
    const char* column;  // null: the table's own
    const char* text;
};

// The store's own tables and columns, beside the fields.
constexpr Comment kStoreComments[] = {
    {"SALARY", nullptr, "Employees: one row each, with pay grade, position and the results computed for the fiscal year"},
    {"SALARY", "ROW_VERSION", "raised by every change of a value the employee's results are computed from"},
    {"SALARY", "RESULTS_VERSION", "the ROW_VERSION the stored results were computed from by a batch; blank otherwise"},
    {"SALARY", "RESULTS_FOR", "the batch's own key for the stored results (for recompute, the day computed for)"},
    {"SALPERS", nullptr, "Personal data: one row per employee"},
    {"SALHIST", nullptr, "Salary history: one row per change of an employee's pay"},
    {"SALHIST", "ROW_ID", "the history row's number, never given to another row"},
    {"SALARY_ACCESS", nullptr, "The users who hold the update right, as the program lists them"},
    {"SALARY_ACCESS", "USER_NAME", "a user who holds the update right"},
    {"SALARY_COUNT", nullptr, "The number of employees, kept by triggers"},
    {"SALARY_COUNT", "EMPLOYEES", "the number of rows of SALARY"},
    {"SALARY_COUNT", "NAME_ORDER", "raised whenever an employee comes, goes or is renamed"},
    {"SALARY_SCHEMA_VERSION", nullptr, "The layout of the store"},
    {"SALARY_SCHEMA_VERSION", "VERSION", "the layout's number"},
    {"SALARY_SCHEMA_VERSION", "CREATED_BY", "the program version that created the store"},
    {"SALARY_SCHEMA_VERSION", "UPGRADED_BY", "the program version that last upgraded the store"},
    {"SALARY_STORE_PLACE", nullptr, "The database and schema the store was made for, so that a copy takes an update role of its own"},
    {"SALARY_STORE_PLACE", "DATABASE_OID", "the database's object id"},
    {"SALARY_STORE_PLACE", "DATABASE_NAME", "the database's name"},
    {"SALARY_STORE_PLACE", "SCHEMA_NAME", "the schema's name"},
    {"SALARY_STORE_PLACE", "UPDATE_ROLE", "the role whose members hold the update right"},
    {"SALARY_CHANGE_LOG", nullptr, "The change log: one sealed entry per changed field, inserted or deleted row, or bulk command"},
    {"SALARY_CHANGE_LOG", "SEAL", "the entry's seal, which chains it to the entry before"},
    {"SALARY_CHANGE_LOG_MASKED", nullptr, "The change log with personal values hidden, for users who may not read the log itself"},
    {"SALARY_CHANGE_LOG_MASKED", "SEAL", "the entry's seal, which chains it to the entry before"},
    {"SALARY_CHANGE_LOG_ORDER", nullptr, "Empty: its lock orders the writers of the change log"},
    {"SALARY_CHANGE_LOG_ORDER", "NOTHING", "holds no value"},
    {"SALARY_CHANGE_BULK", nullptr, "The transactions of bulk writers (recompute, import), each logged by one summary entry"},
    {"SALARY_CHANGE_BULK", "TX", "the transaction's id"},
    {"SALARY_CHANGE_LOG_SEALED", nullptr, "Where the change log's chain of seals ends"},
    {"SALARY_CHANGE_LOG_SEALED", "ENTRY_ID", "the last sealed entry"},
    {"SALARY_TRIGGER_LIST", nullptr, "The store's triggers as its layout made them, to find one disabled, dropped or changed"},
    {"SALARY_TRIGGER_LIST", "TRIGGER_NAME", "the trigger's name"},
    {"SALARY_TRIGGER_LIST", "TABLE_NAME", "the table it is on"},
    {"SALARY_TRIGGER_LIST", "DIGEST", "a digest of the trigger's definition and its function"},
    {"SALARY_PERSONAL_RULE", nullptr, "Whether personal values are restricted to the holders and the users allowed"},
    {"SALARY_PERSONAL_RULE", "RESTRICTED", "1 when restricted, 0 when every user reads them"},
    {"SALPERS_MASKED", nullptr, "Personal data with the personal values blank for a user the server does not give them"},
};

// The log's columns, in the log, its masked view and the analysts' change_log.
constexpr Comment kLogColumns[] = {
    {nullptr, "ENTRY_ID", "the entry's number, in the order the changes were committed"},
    {nullptr, "CHANGED_AT", "when the change was made, UTC"},
    {nullptr, "OS_USER", "the operating-system user who made the change"},
    {nullptr, "DB_USER", "the database user who made the change"},
    {nullptr, "SOURCE", "the part of the program that made the change"},
    {nullptr, "TABLE_NAME", "the table changed: SALARY, SALPERS, SALHIST or SALARY_ACCESS"},
    {nullptr, "EMPLOYEE", "the employee's name"},
    {nullptr, "ROW_KEY", "the row changed: the employee's name, or the history row's ROW_ID"},
    {nullptr, "FIELD", "the field changed; blank for a whole row or a bulk command"},
    {nullptr, "ACTION", "what was done: insert, update, delete, or the bulk command"},
    {nullptr, "OLD_VALUE", "the value before; a whole row as JSON"},
    {nullptr, "NEW_VALUE", "the value after; a whole row as JSON"},
};

// A view made from one field table. The name goes into the SQL without quotes, so it must be a
// lower-case identifier.
struct View {
    const char* name;
    TableId table;
    const char* comment;
};

// A row added here gets its view, its comments and the grant to PUBLIC from makeAnalystViews
// without further code.
constexpr View kViews[] = {
    {"employee", TableId::Salary, "Employees, one row each (SALARY), for analysts"},
    {"personal_data", TableId::Salpers,
     "Personal data (SALPERS), for analysts: a personal value reads **** for a user who may not read its column"},
    {"salary_history", TableId::Salhist, "Salary history (SALHIST), for analysts: one row per change of pay"},
};

// Only the text is quoted here; object goes in as given, so the caller quotes any name that needs
// it.
QString commentOn(const char* what, const QString& object, const QString& text) {
    return QStringLiteral("COMMENT ON %1 %2 IS %3").arg(QLatin1String(what), object, sqlLiteral(text));
}

QString column(const QString& relation, const QString& name) { return relation + QLatin1Char('.') + name; }

QStringList fieldViewSql(const View& v, int layout) {
    const TableDef& t = table(v.table);
    const QString view = QLatin1String(v.name);
    QStringList columns, comments{commentOn("VIEW", view, QLatin1String(v.comment))};
    // The row's number is not among the fields, so it is added by hand for a table with several
    // rows per employee, where the employee alone does not tell rows apart.
    if (t.manyPerEmployee) {
        columns << quoted(kRowIdColumn) + QStringLiteral(" AS row_id");
        comments << commentOn("COLUMN", column(view, QStringLiteral("row_id")),
                              QStringLiteral("the history row's number, never given to another row"));
    }
    for (const FieldDef& f : fieldsAt(t, layout)) {
        const QString name = viewColumnName(f.name);
        columns << viewValue(v.table, f) + QStringLiteral(" AS ") + name;
        QString text = fieldComment(v.table, f.name);
        if (personal(v.table, f))
            text += QStringLiteral("; %1 for a user who may not read it").arg(QLatin1String(kWithheldText));
        comments << commentOn("COLUMN", column(view, name), text);
    }
    // The view's statement leads the list because COMMENT ON fails for a view that does not exist
    // yet.
    return QStringList{QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
                           .arg(view, columns.join(QStringLiteral(", ")), quoted(t.name))}
           + comments;
}

// The log whole for a user who may read it, as the program shows it; else the masked view.
QStringList changeLogViewSql() {
    QStringList columns, comments{commentOn("VIEW", QStringLiteral("change_log"),
                                            QStringLiteral("The change log, for analysts: personal values hidden "
                                                           "for a user who may not read the log itself"))};
    for (const Comment& c : kLogColumns) {
        const QString name = QString::fromLatin1(c.column).toLower();
        // Only the time is cast; as timestamptz it is shown in the time zone of the analyst's
        // session. SEAL is not in kLogColumns, so the view leaves it out.
        const bool time = std::strcmp(c.column, "CHANGED_AT") == 0;
        columns << (time ? quoted(c.column) + QStringLiteral("::timestamptz") : quoted(c.column)) + QStringLiteral(" AS ") + name;
        comments << commentOn("COLUMN", column(QStringLiteral("change_log"), name), QLatin1String(c.text));
    }
    // Filled in two rounds: the columns now, then the source, an empty text or NOT, and the log's
    // name. Both halves ask about the log itself, one for the privilege and one for its absence,
    // so a user gets rows from exactly one of them and UNION ALL repeats nothing.
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3has_table_privilege('%4'::regclass, 'SELECT')")
                               .arg(columns.join(QStringLiteral(", ")));
    const QString log = quoted(kChangeLogTable);
    return QStringList{QStringLiteral("CREATE VIEW change_log AS %1 UNION ALL %2")
                           .arg(select.arg(log, QString(), log), select.arg(quoted(kMaskedChangeLogView), QStringLiteral("NOT "), log))}
           + comments;
}

QStringList storeCommentsSql(int layout) {
    QStringList sql;
    // The index is cast to TableId below, so tables() must stand in the order of that enum, or
    // fields would get another table's comments.
    for (std::size_t i = 0; i < tables().size(); ++i)
        for (const FieldDef& f : fieldsAt(tables()[i], layout))
            sql << commentOn("COLUMN", column(quoted(tables()[i].name), quoted(f.name)),
                             fieldComment(static_cast<TableId>(i), f.name));
    // The masked view repeats the fields of SALPERS for the layout, so its columns take the same
    // texts.
    for (const FieldDef& f : fieldsAt(table(TableId::Salpers), layout))
        sql << commentOn("COLUMN", column(quoted(kMaskedPersonalView), quoted(f.name)),
                         fieldComment(TableId::Salpers, f.name));
    for (const Comment& c : kStoreComments) {
        // PostgreSQL refuses COMMENT ON TABLE for a view, so the two views in the list are told
        // apart by name. Comments on columns have one form for both.
        const bool view = std::strcmp(c.table, kMaskedChangeLogView) == 0 || std::strcmp(c.table, kMaskedPersonalView) == 0;
        sql << (c.column ? commentOn("COLUMN", column(quoted(c.table), quoted(c.column)), QLatin1String(c.text))
                         : commentOn(view ? "VIEW" : "TABLE", quoted(c.table), QLatin1String(c.text)));
    }
    for (const char* log : {kChangeLogTable, kMaskedChangeLogView})
        for (const Comment& c : kLogColumns)
            sql << commentOn("COLUMN", column(quoted(log), quoted(c.column)), QLatin1String(c.text));
    return sql;
}

}  // namespace

// An underscore goes in only where a capital follows a small letter: PayGrade gives pay_grade,
// while SSN gives ssn and ADDRESS1 gives address1. An underscore already in the name is kept.
QString viewColumnName(const char* field) {
    QString name;
    for (const char* c = field; *c; ++c) {
        if (*c == '#') {
            name += QStringLiteral("_number");
            continue;
        }
        // The first test keeps c[-1] inside the string. The casts are needed because isupper and
        // islower are undefined for a negative char.
        if (c != field && std::isupper(static_cast<unsigned char>(*c)) && std::islower(static_cast<unsigned char>(c[-1])))
            name += QLatin1Char('_');
        name += QLatin1Char(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    }
    return name;
}

// The views are made with plain CREATE VIEW, so none of these names may exist yet in the schema.
// The comments cover the store's other tables, its masked views and the log as well, so all of
// those must have been made before.
bool PostgresEngine::makeAnalystViews(QSqlQuery& q, int layout, QString* error) const {
    QStringList sql;
    QStringList names;
    for (const View& v : kViews) {
        sql << fieldViewSql(v, layout);
        names << QLatin1String(v.name);
    }
    sql << changeLogViewSql();
    names << QStringLiteral("change_log");
    // One statement grants all the views, so it has to follow the last CREATE VIEW.
    sql << QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(names.join(QStringLiteral(", ")));
    sql << storeCommentsSql(layout);
    return runAll(q, sql, error);
}

}  // namespace salary::model::postgres
