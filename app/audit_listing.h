#pragma once

#include "model/change_entries.h"

#include <QTextStream>


namespace salary::app {

// Who made a change: the operating-system user, and on PostgreSQL the role that
// logged in ("clerk (payroll)"); the role alone for a writer that did not say.
QString whoOf(const model::ChangeEntry& e);

// What changed, as one line of text: "PerDay: 171.38 -> 172.38", "insert {...}".
QString whatOf(const model::ChangeEntry& e);

// Writes entries as they come, in one of three forms: a line of text each, a JSON
// array of objects, or CSV with every column and the seal under a header record.
class EntryWriter {
public:
    enum class Format { Table, Json, Csv };
    EntryWriter(Format format, QTextStream& out);
    void add(const model::ChangeEntry& e);
    void finish();

private:
    Format format_;
    QTextStream& out_;
    qint64 written_ = 0;
};

}  // namespace salary::app
