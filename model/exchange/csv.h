#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Comma-separated values after RFC 4180: records end with CRLF (a bare LF is read as
// well), fields are separated by commas, and a field that holds a comma, a quote, a
// line break or space at either end is quoted, with its quotes doubled.
namespace salary::exchange {

// The records of the text; empty lines are skipped. nullopt, with *error naming the
// line, when a quote is out of place or never closed, or a line ends with CR alone.
std::optional<std::vector<QStringList>> parseCsv(const QString& text, QString* error);

// One record, with its CRLF.
QString csvRecord(const QStringList& fields);

}  // namespace salary::exchange
