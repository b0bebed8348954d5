#pragma once

#include "staged_rows.h"
#include "store.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace salary::model {

class Engine;

// What a batch computed, kept in two temporary tables of the connection (one row per
// employee with the version its inputs had, one per history row whose results
// differ) and stored with one statement per table. Rows are sent a page at a time, as
// the engine sends them best.
class StagedResults {
public:
    // basisKey: the batch's key (see ResultsBasis); empty: no basis is kept.
    StagedResults(QSqlDatabase db, const Engine& engine, const BatchFields& fields, QString basisKey = {});
    ~StagedResults();  // drops the tables
    StagedResults(const StagedResults&) = delete;
    StagedResults& operator=(const StagedResults&) = delete;

    bool create(QString* error);
    // Keeps one employee's version, and those of its results that differ from what
    // was read, for the next send. False with *error set (the employee named) when a
    // value does not fit its field.
    bool add(const EmployeeRows& employee, const EmployeeResults& results, QString* error);

    // Sends what add kept. insideTransaction: the caller's write transaction holds the
    // rows; otherwise a page is sent in a transaction of its own.
    bool send(bool insideTransaction, QString* error);
    // Forgets what was kept of the employees named.
    bool remove(const QStringList& names, QString* error);

    // On PostgreSQL, locks the employees that have a result to store and whose version
    // is still the one computed from, until the transaction ends: no change of their
    // inputs can come between the check and the write. SQLite's write lock holds all.
    bool lockThoseToStore(QString* error);
    // Employees whose version is no longer the one computed from, or who are gone.
    bool staleNames(QStringList* names, QString* error);
    // Employees not staged whose results were current under the batch's key when read
    // and are no longer: their inputs or stored results changed since.
    bool currentSinceChanged(QStringList* names, QString* error);
    // Stores every result that differs from what is stored; a blank keeps what is.
    // *changed: the rows written.
    bool store(qint64* changed, QString* error);
    // The same by the engine's own function, where it has one (Engine::storesStagedRows),
    // which logs the summary, what and the rows it changed, itself.
    bool storeByEngine(const QString& what, QString* error);

private:
    QString salaryDiffers(const QString& stored, const QString& staged) const;
    QString historyDiffers(const QString& stored, const QString& staged) const;

    QSqlDatabase db_;
    const Engine& engine_;
    QString basisKey_;
    std::vector<const FieldDef*> salary_, history_;
    // What add kept, in the staging tables' order.
    StagedRows employees_, historyRows_;
    std::vector<std::optional<double>> values_, rowValues_;  // one row's, reused
    bool created_ = false;
};

}  // namespace salary::model
