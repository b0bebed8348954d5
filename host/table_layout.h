#pragma once

#include "model/record.h"

#include <QString>
#include <QStringList>

namespace salary::host {

// The tables a form shows and how they hang together, as the form describes them to
// the host: one master row at a time in key order, at most one detail row of it, and
// its history rows in the order of one of their fields.
struct TableLayout {
    model::TableId master{};
    model::TableId detail{};
    model::TableId history{};
    QString linkField;     // the key every table carries: a master row's rows share it
    QString historyOrder;  // orders the history rows, ascending, blank last
    QString masterFrame;   // the objects that show the master and the history rows
    QString historyFrame;
    // What the user calls them, in messages: "There is no employee to delete."
    QString masterNoun;
    QString detailNoun;
    QString historyNoun;
    // A new history row takes these fields from the row before it, and today's date
    // in historyOrder when that is a date.
    QStringList carriedIntoNewHistoryRow = {};
};

}  // namespace salary::host
