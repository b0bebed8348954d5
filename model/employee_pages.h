#pragma once

#include "store.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace salary::model {

// Reads every employee with its SALPERS and SALHIST rows in NAME order, a page of
// employees at a time: three queries a page, prepared once.
class EmployeePages {
public:
    EmployeePages(QSqlDatabase db, int pageSize);

    // The next page into *page; empty at the end. False with *error set when a read fails.
    bool next(std::vector<EmployeeRows>* page, QString* error);

private:
    bool readEmployees(std::vector<EmployeeRows>* page, QString* error);
    bool readDetails(TableId table, std::vector<EmployeeRows>* page, QString* error);

    QSqlDatabase db_;
    int pageSize_;
    QSqlQuery first_, after_, personal_, history_;
    bool prepared_ = false;
    std::optional<QString> lastName_;
};

}  // namespace salary::model
