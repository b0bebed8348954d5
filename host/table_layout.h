#pragma once

#include "model/record_source.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace salary::host {

// An amount field that tells a history row apart in a question, and how the question
// says it: " with the award of %1", the amount for %1.
struct RowMark {
    QString field;
    QString phrase;
};

// The tables a form shows and how they hang together, as the form describes them to
// the host: one master row at a time in key order, at most one detail row of it, and
// its history rows in the order of the history table's order field (see the schema).
struct TableLayout {
    model::TableId master{};
    model::TableId detail{};
    model::TableId history{};
    QString linkField;     // the key every table carries: a master row's rows share it
    QString masterFrame;   // the objects that show the master and the history rows
    QString historyFrame;
    // What the user calls them, in messages: "There is no employee to delete."
    QString masterNoun;
    QString detailNoun;
    QString historyNoun;
    // How a list of changed fields names a history row, before its date.
    QString historyTitle;
    // How the change log names the history's rows and fields: "history row added".
    QString historyInLog;
    // Asked before a history row is deleted, after its date: the first that holds a value.
    std::vector<RowMark> historyMarks;
    // Where the master rows, and the rows that hang from them, are read and written.
    std::unique_ptr<model::RecordSource> (*records)(model::Store& store) = nullptr;
    // A new history row takes these fields from the row before it, and today's date
    // in historyOrder when that is a date.
    QStringList carriedIntoNewHistoryRow = {};
};

}  // namespace salary::host
