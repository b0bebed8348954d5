#pragma once

#include "record.h"
#include "write_results.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace salary::model {

class Engine;
class Store;

// Bulk rows on their way into the store: staged a batch at a time in temporary tables
// of the store's connection, so that memory does not grow with their number; checked
// by key as a set (duplicates and detail rows without their employee found by joins);
// then stored with one INSERT ... SELECT per table, in one transaction with its
// change-log summary. Staging holds no lock on the store's tables.
class BulkLoad {
public:
    explicit BulkLoad(Store& store);
    ~BulkLoad();  // drops the staged rows
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

    bool begin(QString* error);
    // A row to store, already through checkRecord. position numbers it within its
    // table, in the order given, and names it in what the checks report.
    // givenName: the NAME as the source gave it, spaces around it and all.
    bool add(const Record& row, qint64 position, QString* error, const QString& givenName = {});
    // Rows of one table gathered as add stages them, on any thread (an import reads and
    // checks a file on one thread while this one stages), then staged whole by
    // stageBatch: at most rowsPerBatch() rows a batch.
    class Batch {
    public:
        explicit Batch(TableId table) : table_(table) {}
        void add(const Record& row, qint64 position, const QString& givenName = {});
        // A row left out whose NAME could be read: it still counts for duplicates, and,
        // when nameFits (the NAME itself fits its field), as the employee of its details.
        void addLeftOut(qint64 position, const QString& name, bool nameFits, const QString& givenName = {});
        int rows() const { return rows_; }

    private:
        friend class BulkLoad;
        TableId table_;
        std::vector<QVariant> values_;
        int rows_ = 0;
    };
    int rowsPerBatch() const;
    bool stageBatch(const Batch& batch, QString* error);

    // Ends staging; the checks below and store() follow.
    bool finishStaging(QString* error);

    // The first row, by position, whose NAME an earlier row of the table has (first
    // is that row's position; in SALARY the NAME as given), or that the store's table
    // holds already (first 0; without replace only). Left-out rows count.
    struct Duplicate {
        QString name;
        qint64 first = 0;
        qint64 second = 0;
    };
    bool firstDuplicate(TableId table, bool replace, std::optional<Duplicate>* found, QString* error);

    // A SALARY row to store whose NAME differs only in letter case or in spaces around
    // it from that of an earlier SALARY row to store (otherPosition its position) or,
    // without replace, of an employee in the store (otherPosition 0); the names as
    // given. Rows with the very same NAME are firstDuplicate's.
    struct SameName {
        qint64 position = 0;
        QString name;
        QString other;
        qint64 otherPosition = 0;
    };
    using EachSameName = std::function<bool(const SameName&)>;
    // In position order; each stops when told false.
    bool forEachSameName(bool replace, const EachSameName& each, QString* error);
    // Leaves those rows out of store(): their details then have no employee.
    bool leaveOutSameNames(bool replace, QString* error);

    // A SALPERS or SALHIST row to store whose employee is neither among the rows to
    // store nor, without replace, in the store; employeeLeftOut is the position of
    // the left-out SALARY row of its NAME, 0 when there is none.
    struct Orphan {
        qint64 position = 0;
        QString name;
        qint64 employeeLeftOut = 0;
    };
    using EachOrphan = std::function<bool(const Orphan&)>;
    // In position order; each stops when told false. The orphans are left out of store().
    bool forEachOrphan(TableId table, bool replace, const EachOrphan& each, QString* error);

    // With replace, the three tables are emptied first. Only for a holder of the
    // update right. The change log gets one summary entry: origin and the rows
    // inserted and deleted.
    WriteResult store(bool replace, const QString& origin);

private:
    bool flush(TableId table, QString* error);
    QString stageName(TableId table) const;
    QString orphanCondition(TableId table, bool replace) const;
    // An earlier SALARY row to store has the NAME of the staged SALARY row row, folded.
    QString sameNameCondition(const QString& row) const;

    Store& store_;
    QSqlDatabase db_;
    const Engine& engine_;
    bool staging_ = false;
    int created_ = 0;  // staging tables, in table order
    std::array<QStringList, 3> types_;  // of the staging columns
    std::array<Batch, 3> pending_{Batch(TableId::Salary), Batch(TableId::Salpers), Batch(TableId::Salhist)};
};

}  // namespace salary::model
