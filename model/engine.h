#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace salary::model {

// What differs between the SQL engines a store runs on. Each engine is a module of its
// own (model/sqlite/, model/postgres/), loaded when a store of its kind is opened, so
// that a program on an SQLite file never loads PostgreSQL's client library. A new
// engine is one more folder; the compiler lists what it lacks. All other SQL is
// written once for every engine.
class Engine {
public:
    virtual ~Engine() = default;

    // For messages: "SQLite", "PostgreSQL".
    virtual QString name() const = 0;
    virtual QString qtDriverName() const = 0;

    // Columns and names.
    virtual QString columnType(const FieldDef& field) const = 0;
    // NAME must sort in byte order in every engine: SQLite's BINARY does, PostgreSQL
    // needs "C".
    virtual QString nameCollation() const = 0;
    virtual QString rowIdColumnDefinition(const QString& column) const = 0;
    // A NAME column with its ASCII capitals made small, as the find index folds it, so
    // that the index serves a comparison with a name folded by foldedForFind. Names
    // that fold alike are one employee's name.
    virtual QString foldedNameSql(const QString& column) const = 0;
    // Takes the write lock at once, so that a second writer waits for the busy timeout
    // instead of failing when it upgrades a read lock.
    virtual QString beginWriteSql() const = 0;
    // Triggers that keep the employee count of kCountTable as SALARY rows come and go.
    virtual QStringList employeeCountTriggersSql() const = 0;
    // One bound parameter: the table name; yields a row when the table exists.
    virtual QString tableExistsSql() const = 0;
    // Two bound parameters, the table and column names; yields a row when the table
    // has the column.
    virtual QString columnExistsSql() const = 0;

    // ---- The schema, its upgrade path, opening and writing

    // ---- The change log, the audit, rights and personal values

    // ---- Bulk loads, staged results, direct reads, copies and backups
};

// The engine whose Qt driver opened db; its module was loaded before db was opened.
const Engine& engineOf(const QSqlDatabase& db);

}  // namespace salary::model

// The entry point of an engine's module.
extern "C" {
const salary::model::Engine* salary_store_engine();
}
