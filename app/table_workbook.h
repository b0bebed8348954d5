#pragma once

#include "model/store.h"

#include <QString>
#include <QTextStream>

#include <functional>

namespace salary::app {

// The three tables as one spreadsheet file, a sheet each (SALARY, SALPERS, SALHIST):
// a title line, a row of field names, then the rows as export-csv writes them, with
// text as text, money as numbers with two decimals, dates as dates and logicals as
// true or false. For the owner alone (0600): it holds personal values. Replaces a file
// at path only with force. Tells out what it wrote and err why it wrote nothing;
// answers the exit status.
int exportWorkbook(const QString& path, const model::Store& store, bool force, QTextStream& out, QTextStream& err,
                   const std::function<void(qint64 rows, double done)>& rows = {});

}  // namespace salary::app
