#pragma once

#include "direct_query.h"
#include "store.h"

#include <QSqlDatabase>

#include <deque>
#include <map>

namespace salary::model {

// Reads the fields a batch asks for of every employee, in NAME order, a page of
// employees at a time: two queries a page, prepared once, read through the engine's
// own library.
class EmployeePages {
public:
    // basisKey: a batch's key (see ResultsBasis), to tell which employees' results are
    // current; empty: none is.
    EmployeePages(const Store& store, const BatchFields& fields, int pageSize, QString basisKey = {});

    // The next page into *page; empty at the end. False with *error set when a read fails.
    // With a basis key, a page of employees whose results are all current comes with
    // their names and versions alone.
    bool next(std::vector<EmployeeRows>* page, QString* error);
    // The employees from first to last, in NAME order, with their history.
    bool between(const QString& first, const QString& last, std::vector<EmployeeRows>* page, QString* error);
    // One employee as stored now, into *employee (nullopt when there is none of that name).
    bool named(const QString& name, std::optional<EmployeeRows>* employee, QString* error);

    // For a read over much of the store: the employees from first to last in one pass
    // over each table, in a read transaction of their own, each then asked for by
    // find() in NAME order. endRange() ends the read, and tells whether reading failed.
    // Until then the connection is the read's: a statement run on it through Qt may cut
    // the read short (endRange() then says it failed).
    bool openRange(const QString& first, const QString& last, QString* error);
    // False when the employee is not stored (or reading failed: endRange() tells).
    bool find(const QString& name, std::optional<EmployeeRows>* employee);
    bool endRange(QString* error);
    ~EmployeePages();

private:
    void texts();
    bool ready(DirectQuery& q, QString* error);
    bool joined() const { return !personal_.empty(); }
    bool bindRange(const QString& first, const QString& last, QString* error);
    bool nextByBasis(std::vector<EmployeeRows>* page, QString* error);
    bool readBasis(QString* error);
    bool isCurrent(const DirectQuery& q, int basisFrom, qint64 version) const;
    struct Undated {
        EmployeeRows* employee;
        QVariantList values;
        qint64 rowId;
        QVariantList stored;
    };
    EmployeeRows employeeOf(const DirectQuery& q) const;
    bool readEmployees(DirectQuery& q, std::vector<EmployeeRows>* page, QString* error);
    void takeHistoryRow(const DirectQuery& q, EmployeeRows* employee, std::vector<Undated>* undated) const;
    static void appendUndated(std::vector<Undated>* undated);
    // The history of the page's names, first to last.
    bool readHistory(const QString& first, const QString& last, std::vector<EmployeeRows>* page, QString* error);
    void readHistoryAhead();

    QSqlDatabase db_;
    int pageSize_;
    QByteArray basisKey_;  // UTF-8, as the engine gives it
    std::vector<const FieldDef*> salary_, personal_, history_, salaryResults_, historyResults_;
    QString personalFrom_;  // SALPERS, or its masked view for a user who may not read personal values
    DirectQuery first_, after_, named_, range_, historyQuery_, firstBasis_, afterBasis_;
    int dateColumn_ = 0;     // of historyQuery_: the history's order field, its date
    int resultsColumn_ = 0;  // of historyQuery_: the first stored result
    std::map<const DirectQuery*, QString> sql_;  // what each query runs
    std::optional<QString> lastName_;
    std::deque<EmployeeRows> basisRead_;  // names and versions read ahead, not yet given
    std::optional<std::pair<QString, QString>> historyAhead_;  // the names historyQuery_ was sent ahead for
    bool inRange_ = false;
    bool employeeAt_ = false, historyAt_ = false;  // range_ and historyQuery_ stand on a row not yet taken
};

}  // namespace salary::model
