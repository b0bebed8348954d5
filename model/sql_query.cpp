/*
 * Sends SQL to the database through a caller's QSqlQuery and reduces a failure to false or an
 * empty string plus a readable text in *error. run either sends the text directly or goes through
 * prepare, binding and execute; runAll and storeSchema build on it. *error is written only on
 * failure, so it must point to a string and says nothing after a success.
 */
#include "sql_query.h"

#include <QSqlError>

namespace salary::model {

// Failures only, unless asked for more (--verbose).
Q_LOGGING_CATEGORY(storeLog, "salary.store", QtWarningMsg)

QString sqlErrorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    // PostgreSQL's insufficient_privilege: the server keeps the update right.
    if (error.nativeErrorCode() == QLatin1String("42501"))
        return QStringLiteral("The database server refused it: this database user does not hold the update "
                              "right. (%1)")
            .arg(text);
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

bool prepare(QSqlQuery& query, const QString& sql, QString* error) {
    if (query.prepare(sql))
        return true;
    *error = sqlErrorText(query.lastError());
    return false;
}

bool execute(QSqlQuery& query, QString* error) {
    if (query.exec())
        return true;
    *error = sqlErrorText(query.lastError());
    return false;
}

bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) {
    // PostgreSQL prepares only queries and row changes, not BEGIN, COMMIT or CREATE.
    if (values.isEmpty()) {
        if (query.exec(sql))
            return true;
        *error = sqlErrorText(query.lastError());
        return false;
    }
    if (!prepare(query, sql, error))
        return false;
    // Binding is by position: the first value goes to the first placeholder, so values must keep
    // the placeholders' order.
    for (const QVariant& v : values)
        query.addBindValue(v);
    return execute(query, error);
}

bool runAll(QSqlQuery& query, const QStringList& statements, QString* error) {
    for (const QString& sql : statements)
        if (!run(query, sql, {}, error))
            return false;
    return true;
}

QString storeSchema(QSqlQuery& query, QString* error) {
    if (!run(query, QStringLiteral("SELECT current_schema()"), {}, error))
        return {};
    // current_schema() is NULL when the search path leads to no schema; toString turns that into
    // the empty string tested below.
    const QString schema = query.next() ? query.value(0).toString() : QString();
    query.finish();
    if (schema.isEmpty())
        *error = QStringLiteral("the connection's search_path names no schema to keep the store in.");
    return schema;
}

QString serverMessage(const QSqlError& error) {
    // Keeps the first line without its prefix: "ERROR:  no right", a line break and "CONTEXT: ..."
    // give "no right". If nothing is left, sqlErrorText supplies the words.
    QString text = error.databaseText().section(u'\n', 0, 0).trimmed();
    if (text.startsWith(QLatin1String("ERROR:")))
        text = text.mid(6).trimmed();
    return text.isEmpty() ? sqlErrorText(error) : text;
}

}  // namespace salary::model
